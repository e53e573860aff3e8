#pragma once

class TFormKivch;

// The browser's view style, icon size, thumbnails, zoom and rendering commands.

// 0 report, 1 list, 2 icons; other values change no style. The browser image list follows once
// the start is done, and the location is shown again unless the intro panel is up.
void SetBrowserViewStyle(TFormKivch& form, int style);
// Size preset 0 to 6 (other values change no size), then the view style again.
void SetIconSize(TFormKivch& form, int preset);
// Thumbnails on (1) or off (0).
void SetThumbnails(TFormKivch& form, int on);
// "Show images' thumbnails": flips them while the browser page is shown and reloads.
void ToggleThumbnails(TFormKivch& form);
// "View thumbnails": every picture row of the folder listing, above the threshold too.
void ForceThumbnails(TFormKivch& form);
// A view preset: style 1 details, 2 list, 3 icons at icon-size preset size (0..6). Thumbnails
// are on in the icon view and from size 3 on; the details view fits its columns. Any other
// style changes no view but is still remembered as the last preset; the location is reloaded.
void SetViewPreset(TFormKivch& form, int style, int size);
// The icon-size items: the view style of the last preset with size preset n.
void ChooseSizePreset(TFormKivch& form, int preset);
// A zoom item: the window scaled by percent / the zoom now, the zoom stored; after the start
// the configuration is saved and the program restarts.
void ChooseZoom(TFormKivch& form, int percent);
// Native (0), sharp (1), soft (2): stored, then save and restart.
void ChooseRenderingStyle(TFormKivch& form, int style);

void ConnectViewCommands(TFormKivch& form);
