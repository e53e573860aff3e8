#pragma once

#include "i18n/LanguageTexts.h" // kDefaultLanguageName, the language file used when none is chosen

#include <array>
#include <cstdint>
#include <string>

// Every persistent setting of the program: the values of conf.txt from its "[language]" line on
// (the theme path and the theme block before it are ThemeSettings). Members are named as the
// settings are known across the program; kinds follow the file: uint8_t settings are stored as
// 0..255, int32_t ones as any signed 32-bit number, bool ones as "1" or "0".
//
// Arrays that the program numbers from 1 keep that numbering: element [0] is unused. The column
// arrays are indexed by list column. The eight-item recent lists are numbered from 0, newest first.
// Texts that the windows show in a control (menu captions, edit fields) live here too; the windows
// only mirror them.
//
// The member initializers are the built-in defaults. A few defaults depend on the machine (the
// desktop folder, the browser's base column widths, the computer view's name): SetDefaultSettings
// fills them in.
struct Settings {
    // --- general, task window, formats (from the "[language]" line to the configuration check)
    std::string LanguageName = kDefaultLanguageName;
    uint8_t TaskWindowKeepOpenMode = 2; // 0 always .. 3 never keep the task window open
    uint8_t OpenOutputWhenDone = 0;
    uint8_t ConsoleInterfaceMode = 2; // 0 console, 1 graphic + console, 2 graphic (wrapped)
    uint8_t ClipboardMode = 0;
    std::string InitialBrowserFolder = "Computer's root"; // folder or the computer view's name
    uint8_t DefaultArchiveFormat = 18;                    // above 17: the last used format
    uint8_t LastArchiveFormat = 0;
    uint8_t KivLevel = 1;
    uint8_t KivObjectCheck = 11;
    uint8_t KivVolumeCheck = 4;
    uint8_t KivStreamCheck = 0;
    uint8_t SplitCheckAlgorithm = 13;
    uint8_t ShowHints = 1;
    uint8_t ShowPasswordInClear = 0;
    int32_t ProcessModeSetting = 0; // 0 whole command line, 1 executable and parameters
    uint8_t ArchiveBrowserStyle = 0;
    uint8_t IgnorePathsOnOpen = 0;
    uint8_t IgnorePathsOnDisplayed = 0;
    uint8_t IgnorePathsOnSelected = 0;
    uint8_t BrowserSpeedLevel = 3;
    int32_t IconInterpolation = 0; // 0 native, 1 sharp, 2 soft
    uint8_t SevenZipOverwritePolicy = 0;
    uint8_t ArcOverwritePolicy = 2;
    uint8_t KeepRecentHistory = 1; // 0: the last paths and the search history are not saved
    std::array<std::string, 8> RecentArchives;          // menu items mRecent1..mRecent8
    std::array<std::string, 8> RecentCustomExecutables; // menu items pcustom1..pcustom8
    std::string CustomArchiveCommand;                   // EditOPcustom
    uint8_t CustomArchiveMode = 1;                      // order of parameters, input, output
    std::string CustomExtractParameters;                // EditCustomParamExt
    uint8_t CustomExtractMode = 1;
    uint8_t SaveWindowState = 1;
    uint8_t WindowMaximized = 0;
    int32_t WindowLeft = 64;
    int32_t WindowTop = 64;
    int32_t WindowWidth = 1024;
    int32_t WindowHeight = 600;
    std::array<uint8_t, 19> FavouriteFormats = {0, 1, 0, 1, 0, 1, 0, 0, 1, 0,
                                                0, 0, 0, 1, 0, 0, 0, 1, 1}; // [1]..[18]
    uint8_t SevenZipLevel = 2;
    std::string SevenZipMethod = "LZMA2";
    uint8_t ArcLevel = 4;
    uint8_t ArcSolidMode = 1;
    uint8_t ArcRecoveryRecords = 1;
    uint8_t ArcCipher = 0;
    uint8_t Bzip2Level = 2;
    uint8_t GzLevel = 2;
    uint8_t ZpaqLevel = 1;
    uint8_t QuadLevel = 0;
    uint8_t UpxLevel = 10;
    uint8_t ZipLevel = 2;
    std::string ZipMethod = "Deflate";
    uint8_t SevenZipOpenFiles = 0;
    // [1] display format, [2] default algorithm (item of the algorithm list), [3]..[17] flags.
    std::array<uint8_t, 18> ChecksumOptions = {0, 0, 13, 0, 0, 0, 1, 1, 0,
                                               0, 1, 1,  1, 1, 1, 0, 0, 0};
    uint8_t EraseLevel = 0;
    std::string DesktopPath;
    uint8_t NameEncoding = 1;
    std::string LastOutputPath;
    int32_t NavSplitterHeight = 220;
    int32_t StatusBarView = 0;
    int32_t ExtractNonArchiveTypes = 0;
    int32_t ExtractUnsupportedTypes = 0;
    // What the file's check line held; the file is accepted only when it is kConfCheckText.
    std::string ConfCheckValue = "unchecked";

    // --- browser list and bars, output folders, recent lists, behaviour
    int32_t BrowserViewStyle = 0;   // 0 details, 1 list, 2 icons
    int32_t BrowserSortColumn = 13; // column of the listing model; 13 the name key
    bool BrowserSortAscending = true;
    // Widths in pixels by list column; [5] and [6] are not stored.
    std::array<int32_t, 11> BrowserColumnWidths = {240, 80, 80, 80, 160, 0, 0, 100, 100, 60, 100};
    bool BrowserFullRowSelect = false;
    uint8_t ExtractToNewFolder = 0; // stored as a flag
    uint8_t ParallelJobs = 0;       // stored as a flag
    std::string DefaultExtractOutput;
    std::string DefaultArchiveOutput;
    uint8_t RestartableCopy = 0; // stored as a flag
    bool ShowMenuBar = true;
    int32_t AddressBarMode = 1;
    int32_t NavigationBarMode = 3;
    // Show flags by list column, [1]..[10]; the name column is always shown.
    std::array<bool, 11> ShowColumn = {false, true, true,  true, true, false,
                                       false, true, false, true, true};
    std::array<bool, 5> ShowDriveColumn = {false, false, false, true, true}; // [3], [4]
    int32_t ToolbarMode = 0;
    bool ToolbarHighlight = false;
    int32_t SidebarSize = 180;
    std::array<int32_t, 6> NavigationGroupState = {0, 0, 0, 1, 0, 0}; // [1]..[5]
    uint8_t SevenZipConsoleCharset = 0;
    uint8_t SevenZipAltAction = 0;
    uint8_t ArcAltAction = 0;
    uint8_t AceAltAction = 0;
    int32_t WorkingDirectoryMode = 1;
    uint8_t ZipNameCharset = 1;
    int32_t RemoteVolumeInfo = 0;
    std::array<int32_t, 4> RunGroupState = {0, 0, 0, 0}; // [1]..[3]
    std::string LastExtractPath;
    uint8_t EncryptNames = 0;
    bool SwapToolbarAddressBar = false;
    uint8_t NameAfterParentFolder = 1;
    uint8_t XzLevel = 2;
    int32_t BrowserIconSize = 0;
    std::array<std::string, 8> SearchHistory; // menu items pmshist1..pmshist8
    int32_t ShowThumbnails = 0;
    int32_t BrowserHashAlgorithm = 4;
    int32_t SimpleSearch = 1;
    int32_t ArcAbsolutePaths = 0;
    int32_t SearchRecursive = 1;
    int32_t KeepSessionPassword = 0;
    int32_t BreadcrumbAddress = 1;
    int32_t ImmersiveMode = 0;
    int32_t ToolbarVisible = 1;
    uint8_t PasswordLettersDigitsOnly = 1;
    uint8_t PaqFamily = 2;
    int32_t LastBrowserPreset = 1;
    // [1]..[7] the image resize and convert dialog, [8]..[12] the crop dialog.
    std::array<int32_t, 13> ImageEditParams = {0, 1, 1024, 768, 0, 1, 0, 90, 10, 10, 10, 10, 1};
    uint8_t KeepMailedArchives = 0;
    int32_t OptionsSplitterPosition = 180;
    int32_t ThumbnailDecoration = 0;
    std::array<std::string, 8> RecentFolders; // menu items mRecent1f..mRecent8f
    uint8_t EnumerateInputFolders = 1;
    uint8_t AddressMenuDefault = 2;
    uint8_t SevenZipThreadsOption = 1;
    int32_t DeletionMode = 0;
    uint8_t RemoveLoneTopFolder = 1;
    int32_t VerboseConversion = 0;
    int32_t FreeSoftwareMode = 0;
    uint8_t SevenZipQuietLog = 1;
    int32_t TimestampStyle = 0;
    uint8_t SevenZipUnrar5 = 1;
    uint8_t SevenZipSortByType = 0;
    uint8_t StartFolderMode = 0; // 4: StartFolderCustom
    std::string StartFolderCustom;
    int32_t DeleteAfterArchiving = 0;
    int32_t DeleteAfterExtraction = 0;
    uint8_t TimestampSuffix = 0;

    // --- naming, security, task window, later format options, extraction rules
    uint8_t EncSuffix = 0;
    int32_t TabBarMode = 0;
    int32_t PrivacyMode = 0;
    uint8_t StoreNtSecurity = 0;
    uint8_t StoreAltStreams = 1;
    int32_t ConversionPassword = 0;
    int32_t ShowVolatileOptions = 0;
    int32_t OpenDamagedArchives = 1;
    int32_t NonCanonicalEdit = 0;
    int32_t ForceExtractUnsupported = 1;
    std::string CustomWorkFolder;
    uint8_t ZipCipher = 0;
    int32_t NativeDragDrop = 1;
    int32_t LauncherLeft = 92; // task window bounds
    int32_t LauncherTop = 92;
    int32_t LauncherWidth = 640;
    int32_t LauncherHeight = 320;
    int32_t SyncPreviewedFiles = 1;
    int32_t OpenInnerTar = 1;
    uint8_t BrotliLevel = 3;
    uint8_t ZstdLevel = 2;
    uint8_t RenameFilesOnly = 0;
    uint8_t SpanningMode = 0;
    int32_t SpanningSize = 100;
    uint8_t SpanningUnit = 2;
    // Item indexes of the 7z dictionary, word size, passes and solid-block lists.
    int32_t SevenZipDictionary = 0;
    int32_t SevenZipWordSize = 4;
    int32_t SevenZipPasses = 0;
    int32_t SevenZipSolidMode = 0;
    uint8_t AutoCloseWhenDone = 0;
    std::array<uint8_t, 4> ZpaqExtractOption = {0, 0, 0, 0}; // [1]..[3]
    std::string SevenZipOtherOptions;                        // Edit7zOpt
    std::string ArcOtherOptions;                             // EditOParc
    uint8_t SevenZipTimeFromNewest = 0;
    uint8_t BrotliLargeWindow = 0;
    uint8_t ZstdLongWindow = 0;
    int32_t NoDeleteConfirmation = 0;
    uint8_t RarAsCustom = 1;
    uint8_t RarLevel = 3;
    uint8_t RarFormat5 = 1;
    uint8_t RarDictionary = 5;
    uint8_t RarBlake2 = 0;
    uint8_t RarSfx = 0;
    uint8_t RarSolid = 0;
    uint8_t RarRecovery = 0;
    uint8_t RarRecoveryPercent = 3;
    uint8_t RarOpenFiles = 0;
    uint8_t RarNtSecurity = 0;
    uint8_t RarAltStreams = 1;
    uint8_t RarTimeFromNewest = 0;
    uint8_t RarLock = 0;
    uint8_t ZipxExtension = 0;
    int32_t CloseAfterExtraction = 0;
    uint8_t DropTargetProtection = 1;
    uint8_t ExtractAllMode = 2;             // 0 never, 1 ask, 2 always
    uint8_t ExtractAllScope = 1;            // 0 entire archive, 1 displayed items only
    std::string ZipCustomCodePage = "1252"; // EditEncoding
    uint8_t ArchiveTreeUpdate = 2;
    int32_t UseSystem7z = 0;
    int32_t TwoStepExtraction = 1;
    uint8_t TaskPriority = 2;
    std::string ExtractAllExtensions = "001 bat exe htm html msi r01 z01"; // editExtEvForWhat
    uint8_t CustomExtensionOn = 0;
    std::string CustomExtension; // EditCustomExtension
    int32_t BrowseNonCanonical = 1;
    int32_t ConvertNonCanonical = 0;
    uint8_t ConsolePassword = 0;
    uint8_t SingleInputAction = 0;
    uint8_t ExtractAndOpenWithMenu = 0;

    // --- tools and integration, later columns and bars, TAR and 7z options, encryption
    uint8_t UseExtrac32 = 0;
    int32_t StoreExtraTimestamps = 1;
    uint8_t SkipEncryptionTest = 0;
    std::string PreferredHashAlgorithms =
        "CRC32 CRC64 MD5 RIPEMD160 SHA1 BLAKE2S SHA256 SHA3_256"; // Editcommonalgo
    uint8_t SizeUnitMode = 0;         // 0 binary, 1 decimal, 2 exact bytes
    uint8_t ArgumentLengthOption = 2; // 0 32KB .. 7 2MB
    uint8_t SkipLockedFiles = 1;
    uint8_t ScriptIgnoreInteractive = 1;
    uint8_t BrowserAdvancedFilters = 0;
    int32_t LoadLayoutAtStart = 0;
    std::string LayoutFileAtStart; // LabelForceLayout
    uint8_t RunPresetImmediately = 0;
    uint8_t ArchiveCreationAction = 0; // item of the archive page's action list
    uint8_t SearchBarMode = 0;
    int32_t SearchBarPosition = 800;
    uint8_t PropagateZoneId = 1;
    uint8_t TarStandard = 0;
    uint8_t TimestampPrecision = 0;
    uint8_t TarStoreOwnerIds = 0;
    uint8_t TarStoreOwnerNames = 0;
    uint8_t TestAfterArchiving = 0;
    int32_t LargeToolbarIconSize = 0;
    uint8_t SevenZipKeepAccessTime = 0;
    uint8_t StoreHardLinks = 0;
    uint8_t StoreSymLinks = 1;
    uint8_t SevenZipMemoryPercent = 0;
    uint8_t ExtractInnerTar = 1;
    uint8_t ConvertInnerTar = 0;
    uint8_t ZpaqFullPaths = 0;
    int32_t DirsBeforeFiles = 1;
    uint8_t SevenZipSyntaxLevel = 0; // 0 latest, 1 23.01, 2 21.07, 3 17.05, 4 16.02
    uint8_t ConversionInteractive = 1;
    int32_t SevenZipExcludeEmptyFolders = 0;
    uint8_t QuickDeduplication = 1;
    std::string SevenZipAlias = "7z"; // Editalias: the name the 7z program is started by
    bool SwapTabAddressBar = false;
    int32_t NonCanonicalBaseFormat = 0;
    int32_t ToolbarStyle = 2;
    uint8_t ManualRarBinary = 0;
    uint8_t SaveTabsOnExit = 0;
    int32_t SideBarMode = 0;
    uint8_t TarPipe = 0;
    uint8_t UntarPipe = 0;
    bool SmartNameSort = true;
    int32_t SevenZipUtcTimes = 0;
    uint8_t KivKdfWorkLoad = 0;
    uint8_t KivKdfType = 0;
    int32_t MaxAutoOpenTarSize = 1;
    int32_t RunConfirmMode = 0;
    std::string RunConfirmExtensions = // editExtEvForSec
        "appref-ms application bat chm cmd com cpl diagcab exe gadget hta jar js jse lnk msc msi "
        "msp msu mst pif ps1 reg scf scr sct settingcontent-ms url vbe vbs website wsc wsf wsh xll";
    bool ShowHiddenItems = true;
    int32_t VirtualModeOption = 0;
    uint8_t ZpaqThreads = 0;
    uint8_t ZstdKeepDamaged = 0;
    bool TaskWindowCompact = false;
    uint8_t RarRecoveryVolumesOn = 0;
    uint8_t RarRecoveryVolumes = 1;
    uint8_t BackgroundSmallTasks = 0;
    uint8_t KeepTaskLog = 0;
    int32_t KeyfileSizeLimit = 1;
    int32_t MiddleClickAction = 3;
    int32_t ProgressShows = 0;
    uint8_t BrowseOutputWhenDone = 0;
    std::array<int32_t, 4> SideBarGroups = {0, 1, 1, 1}; // [1]..[3]
    int32_t MetacharacterMode = 0;
    int32_t SevenZipCipher = 0;

    // --- working copies that other parts of the program read; not stored themselves
    uint8_t ConsoleInterfaceModeActive = 2;
    int32_t ToolbarModeActive = 0;
    int32_t RemoteVolumeInfoActive = 0;
    uint8_t ArchiveViewFlat = 0;      // 1: archives are shown flat
    uint8_t OwnDragDropMode = 0;      // 1: the program's own drag and drop instead of the system's
    bool VirtualModeOn = true;        // the browser list switches to virtual mode ...
    int32_t VirtualModeThreshold = 8; // ... above this many thousand rows (0: always)
};

// The check line's value in a complete file.
inline constexpr const char* kConfCheckText = "Tessaro";
// The line after the last setting: a file that ends with it was written whole, so one that ends
// before a reader's last setting comes from a build with fewer settings, not a cut write.
inline constexpr const char* kConfEndLine = "[end of settings]";
