// Draws the built-in pictures of the program: one PNG per member of IconBitmaps, a light and a
// dark variant (strokes and fills readable on a light or a dark window), plus the three message
// dialog pictures. Every picture is a simple pictogram made of a few shapes on a 96-unit canvas.
//
//   draw-icons OUTPUT_FOLDER        writes OUTPUT_FOLDER/light/*.png, dark/*.png, bmpDlg_*.png
//   draw-icons --sheet FOLDER FILE  one picture of every drawn file of FOLDER, light above dark

#include "appearance/IconTables.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The colours handed to the drawing code. ink and paper contrast with each other in both variants,
// so shapes that use them need no case of their own; dark tells Tint whether to brighten an accent
// colour.
struct Look {
    QColor ink;   // outlines and glyphs
    QColor paper; // page and box fills
    QColor shade; // secondary fill
    bool dark;
};

// lighter(135) multiplies the brightness by 1.35, so the accents stand out on a dark window:
// kGrey, whose largest component is 135, rises to about 182. The light set keeps the colour as
// given.
QColor Tint(const QColor& color, bool dark) {
    return dark ? color.lighter(135) : color;
}

// Draws pictograms on a square of 96 by 96 units with y growing downwards; DrawTo scales them to
// pixels. The methods share one painter, whose pen and brush stay as the last call left them, so
// code that draws directly after a shape must set its own again. A later shape covers an earlier
// one, which makes the order of calls part of the picture. The painter is held by reference and
// must outlive the canvas.
class Canvas {
public:
    Canvas(QPainter& p, const Look& look) : p_(p), look_(look) {}

    // The width is in canvas units and shrinks with the picture: 5 units are about 0.83 pixels at
    // a side of 16. Round caps lengthen both ends of a line by half the width.
    void Pen(const QColor& color, double width = 5) {
        p_.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void NoPen() { p_.setPen(Qt::NoPen); }
    void Brush(const QColor& color) { p_.setBrush(color); }
    void NoBrush() { p_.setBrush(Qt::NoBrush); }

    // A sheet of paper with a folded corner and a coloured band with a label.
    void Page(const QColor& band, const QString& label) {
        // The outline cuts the top right corner from (62, 6) to (80, 24); the triangle drawn after
        // it fills the cut as the fold.
        QPainterPath sheet;
        sheet.moveTo(20, 6);
        sheet.lineTo(62, 6);
        sheet.lineTo(80, 24);
        sheet.lineTo(80, 90);
        sheet.lineTo(20, 90);
        sheet.closeSubpath();
        Pen(look_.ink, 4);
        Brush(look_.paper);
        p_.drawPath(sheet);
        Brush(look_.shade);
        p_.drawPolygon(QPolygonF({QPointF(62, 6), QPointF(62, 24), QPointF(80, 24)}));
        // An empty label leaves a plain sheet, which other pictures use as a base for lines or a
        // badge.
        if (label.isEmpty()) return;
        NoPen();
        Brush(Tint(band, look_.dark));
        p_.drawRoundedRect(QRectF(8, 50, 80, 30), 6, 6);
        // Three characters such as "EXE" get type of 21 units; a longer label gets 17 to fit the
        // same band.
        Text(QRectF(8, 50, 80, 30), label, Qt::white, label.size() > 3 ? 17 : 21);
    }
    void Lines(double x0, double x1, double y, int count) {
        Pen(look_.ink, 3);
        // The lines are 9 units apart: a start of 24 and a count of 2 give lines at 24 and 33,
        // above the band of a page, which begins at 50.
        for (int i = 0; i < count; ++i)
            p_.drawLine(QPointF(x0, y + i * 9), QPointF(x1, y + i * 9));
    }
    void Text(const QRectF& box, const QString& text, const QColor& color, int size) {
        QFont font("DejaVu Sans");
        // The pixel size is scaled by the painter like the shapes, so 21 here is 10.5 pixels in a
        // picture of 48. The text colour replaces the current pen, and an outline drawn afterwards
        // needs a new call of Pen.
        font.setPixelSize(size);
        font.setBold(true);
        p_.setFont(font);
        p_.setPen(color);
        p_.drawText(box, Qt::AlignCenter, text);
    }
    void Folder(const QColor& color) {
        QPainterPath back;
        back.moveTo(6, 22);
        back.lineTo(34, 22);
        back.lineTo(42, 30);
        back.lineTo(90, 30);
        back.lineTo(90, 82);
        back.lineTo(6, 82);
        back.closeSubpath();
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark).darker(115));
        p_.drawPath(back);
        // The front covers the back from y 40 down, so the darker back shows only as the tab and a
        // strip above it.
        Brush(Tint(color, look_.dark));
        p_.drawRect(QRectF(6, 40, 84, 42));
    }
    void Drive(const QColor& color, const QString& label) {
        Pen(look_.ink, 4);
        Brush(look_.paper);
        p_.drawRoundedRect(QRectF(6, 30, 84, 40), 8, 8);
        NoPen();
        Brush(Tint(color, look_.dark));
        p_.drawEllipse(QPointF(76, 50), 6, 6);
        // The text box ends at x 68, just left of the light, whose circle runs from 70 to 82.
        Text(QRectF(8, 30, 60, 40), label, look_.ink, 18);
    }
    void Box(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawRect(QRectF(12, 30, 72, 58));
        // The lid gets a lighter tone than the front so that the two faces stay apart.
        Brush(Tint(color, look_.dark).lighter(120));
        p_.drawPolygon(
            QPolygonF({QPointF(12, 30), QPointF(24, 10), QPointF(72, 10), QPointF(84, 30)}));
        NoPen();
        Brush(look_.paper);
        p_.drawRect(QRectF(42, 30, 12, 58));
    }
    // Covers the lower right from 48 to 92 in both directions, so it has to come after the picture
    // it marks. The text box is the square around the circle, which centres the glyph in it.
    void Badge(const QColor& color, const QString& glyph) {
        Pen(look_.ink, 3);
        Brush(Tint(color, look_.dark));
        p_.drawEllipse(QPointF(70, 70), 22, 22);
        Text(QRectF(48, 48, 44, 44), glyph, Qt::white, 30);
    }
    // The polygon points right around the origin, and a positive angle turns it clockwise because
    // y grows downwards: 90 points down, 180 left, -90 up.
    void Arrow(double angleDegrees, const QColor& color, double scale = 1.0) {
        p_.save();
        // The origin moves to the middle of the canvas first, so the turn and the scale leave the
        // arrow centred. The scale also thins the outline: 4 units at 0.45 become 1.8.
        p_.translate(48, 48);
        p_.rotate(angleDegrees);
        p_.scale(scale, scale);
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawPolygon(
            QPolygonF({QPointF(-36, -10), QPointF(4, -10), QPointF(4, -30), QPointF(38, 0),
                       QPointF(4, 30), QPointF(4, 10), QPointF(-36, 10)}));
        // Brings back the position and also the pen and brush from before the arrow.
        p_.restore();
    }
    void CircleArrow(const QColor& color, bool clockwise) {
        Pen(Tint(color, look_.dark), 10);
        NoBrush();
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, hence
        // the factor 16; a negative span runs clockwise. Both forms cover 280 degrees and leave a
        // gap of 80.
        p_.drawArc(QRectF(18, 18, 60, 60), clockwise ? 100 * 16 : 80 * 16,
                   clockwise ? -280 * 16 : 280 * 16);
        NoPen();
        Brush(Tint(color, look_.dark));
        // 40 and 56 lie at equal distances from the middle at 48, and dir flips the offsets, so
        // one formula gives both mirrored heads.
        const double x = clockwise ? 40 : 56;
        const double dir = clockwise ? 1 : -1;
        p_.drawPolygon(QPolygonF(
            {QPointF(x - dir * 10, 6), QPointF(x + dir * 14, 18), QPointF(x - dir * 10, 30)}));
    }
    void Magnifier(const QColor& color) {
        Pen(look_.ink, 10);
        // The handle is drawn first, and its inner end lies about 25.5 units from the lens centre,
        // within the radius of 26, so the lens covers the joint.
        p_.drawLine(QPointF(58, 58), QPointF(86, 86));
        Pen(look_.ink, 6);
        Brush(Tint(color, look_.dark).lighter(150));
        p_.drawEllipse(QPointF(40, 40), 26, 26);
    }
    void Star(const QColor& color) {
        QPolygonF star;
        // Ten corners in steps of 36 degrees alternate between the radii 42 and 18, which makes
        // five points. The angle starts at 90 degrees and the sine is subtracted, so the first
        // corner is the top one at (48, 10).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 18 : 42;
            const double a = M_PI / 2 + i * M_PI / 5;
            // The centre is at 52 and not 48 because the lower points reach only about 34 units
            // below it; the star then spans y 10 to 86 and looks centred.
            star << QPointF(48 + r * std::cos(a), 52 - r * std::sin(a));
        }
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawPolygon(star);
    }
    void Clock(const QColor& color) {
        Pen(look_.ink, 5);
        Brush(Tint(color, look_.dark));
        p_.drawEllipse(QPointF(48, 48), 40, 40);
        // The hands use the paper colour to stand out from the tinted face.
        Pen(look_.paper, 6);
        p_.drawLine(QPointF(48, 48), QPointF(48, 22));
        p_.drawLine(QPointF(48, 48), QPointF(68, 56));
    }
    void Gear(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        QPolygonF teeth;
        // Sixteen steps of 22.5 degrees alternate between the radii 42 and 30, which gives eight
        // teeth. Each step adds two corners 0.1 radians to either side, so a tooth has a flat top
        // about 8.4 units wide instead of a point.
        for (int i = 0; i < 16; ++i) {
            const double r = i % 2 ? 30 : 42;
            const double a = i * M_PI / 8;
            teeth << QPointF(48 + r * std::cos(a - 0.1), 48 + r * std::sin(a - 0.1))
                  << QPointF(48 + r * std::cos(a + 0.1), 48 + r * std::sin(a + 0.1));
        }
        p_.drawPolygon(teeth);
        Brush(look_.paper);
        p_.drawEllipse(QPointF(48, 48), 12, 12);
    }
    void Cross(const QColor& color, double inset = 18) {
        // With the default inset the strokes run between 18 and 78; the round caps add 7 units,
        // half the width, at each end.
        Pen(Tint(color, look_.dark), 14);
        p_.drawLine(QPointF(inset, inset), QPointF(96 - inset, 96 - inset));
        p_.drawLine(QPointF(96 - inset, inset), QPointF(inset, 96 - inset));
    }
    void Check(const QColor& color) {
        Pen(Tint(color, look_.dark), 14);
        NoBrush();
        p_.drawPolyline(QPolygonF({QPointF(14, 50), QPointF(38, 74), QPointF(84, 22)}));
    }
    void Lock(const QColor& color, bool closed) {
        Pen(look_.ink, 8);
        NoBrush();
        // A closed shackle is a half circle whose left end goes on as a straight leg. An open one
        // stops at 150 degrees and has no left leg, so that end hangs free.
        p_.drawArc(QRectF(26, 8, 44, 50), 0, closed ? 180 * 16 : 150 * 16);
        if (closed) p_.drawLine(QPointF(26, 33), QPointF(26, 44));
        p_.drawLine(QPointF(70, 33), QPointF(70, 44));
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        // The body comes after the shackle and hides the ends of its legs from y 42 down.
        p_.drawRoundedRect(QRectF(14, 42, 68, 48), 6, 6);
        NoPen();
        Brush(look_.paper);
        p_.drawEllipse(QPointF(48, 62), 7, 7);
    }
    void Key(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawEllipse(QPointF(28, 48), 20, 20);
        p_.drawRect(QRectF(46, 42, 44, 12));
        p_.drawRect(QRectF(72, 54, 8, 14));
        Brush(look_.paper);
        p_.drawEllipse(QPointF(24, 48), 6, 6);
    }
    void Monitor(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawRoundedRect(QRectF(8, 12, 80, 54), 5, 5);
        Brush(look_.shade);
        p_.drawRect(QRectF(36, 66, 24, 12));
        p_.drawRect(QRectF(22, 78, 52, 8));
    }
    void House(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawPolygon(QPolygonF({QPointF(48, 8), QPointF(90, 46), QPointF(78, 46), QPointF(78, 88),
                                  QPointF(18, 88), QPointF(18, 46), QPointF(6, 46)}));
        Brush(look_.paper);
        p_.drawRect(QRectF(40, 60, 16, 28));
    }
    void Cloud(const QColor& color) {
        auto circle = [](double x, double y, double rx, double ry) {
            QPainterPath path;
            path.addEllipse(QPointF(x, y), rx, ry);
            return path;
        };
        QPainterPath base;
        base.addRect(QRectF(32, 56, 40, 20));
        // The circles are merged into one path before drawing; drawn singly, each would show its
        // own outline inside the cloud. The rectangle closes the gap between them along the
        // bottom.
        const QPainterPath cloud = circle(32, 56, 22, 20)
                                       .united(circle(56, 42, 26, 26))
                                       .united(circle(72, 60, 18, 16))
                                       .united(base);
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawPath(cloud);
    }
    void Tray(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(look_.shade);
        p_.drawPolygon(
            QPolygonF({QPointF(6, 66), QPointF(26, 66), QPointF(32, 76), QPointF(64, 76),
                       QPointF(70, 66), QPointF(90, 66), QPointF(90, 90), QPointF(6, 90)}));
        (void)color;
    }
    void Scissors(const QColor& color) {
        Pen(look_.ink, 6);
        // The blades cross near (48, 44). Their lower ends lie inside the rings, which are drawn
        // later and cover them.
        p_.drawLine(QPointF(26, 10), QPointF(62, 66));
        p_.drawLine(QPointF(70, 10), QPointF(34, 66));
        Brush(Tint(color, look_.dark));
        Pen(look_.ink, 4);
        p_.drawEllipse(QPointF(28, 74), 14, 14);
        p_.drawEllipse(QPointF(68, 74), 14, 14);
    }
    void Clipboard(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawRoundedRect(QRectF(14, 12, 68, 80), 6, 6);
        Brush(look_.paper);
        p_.drawRect(QRectF(24, 26, 48, 58));
        Brush(look_.shade);
        p_.drawRoundedRect(QRectF(32, 4, 32, 16), 4, 4);
    }
    void Picture(const QColor& sky) {
        Pen(look_.ink, 4);
        Brush(Tint(sky, look_.dark));
        p_.drawRect(QRectF(6, 14, 84, 68));
        NoPen();
        // The hill and the sun have fixed colours in both variants; only the sky is tinted.
        Brush(QColor(70, 160, 70));
        p_.drawPolygon(QPolygonF(
            {QPointF(8, 80), QPointF(36, 44), QPointF(56, 68), QPointF(68, 56), QPointF(88, 80)}));
        Brush(QColor(250, 210, 60));
        p_.drawEllipse(QPointF(70, 32), 9, 9);
    }
    void Envelope(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawRect(QRectF(6, 20, 84, 58));
        NoBrush();
        p_.drawPolyline(QPolygonF({QPointF(6, 20), QPointF(48, 54), QPointF(90, 20)}));
    }
    void Disc(const QColor& color) {
        Pen(look_.ink, 4);
        Brush(Tint(color, look_.dark));
        p_.drawEllipse(QPointF(48, 48), 42, 42);
        Brush(look_.paper);
        p_.drawEllipse(QPointF(48, 48), 10, 10);
    }
    void Bars(const QColor& color, int rows, bool icons) {
        NoPen();
        Brush(Tint(color, look_.dark));
        // The icon form is two by two squares and ignores rows. It must return before the loop's
        // arithmetic is reached, since its caller passes 0 rows and the loop body divides by rows.
        if (icons) {
            for (int i = 0; i < 4; ++i)
                p_.drawRect(QRectF(12 + (i % 2) * 40, 12 + (i / 2) * 40, 32, 32));
            return;
        }
        // The divisions are between integers: 4 rows give a step of 19 and a height of 15, so bars
        // start at y 12, 31, 50 and 69 with gaps of 4.
        for (int i = 0; i < rows; ++i) {
            p_.drawRect(QRectF(8, 12 + i * (76 / rows), 14, 8 + 30 / rows));
            p_.drawRect(QRectF(28, 12 + i * (76 / rows), 60, 8 + 30 / rows));
        }
    }
    QPainter& painter() { return p_; }
    const Look& look() const { return look_; }

private:
    QPainter& p_;
    Look look_;
};

// The accent colours as the light set shows them; the dark ones are derived by Tint. The message
// dialog pictures use them directly.
const QColor kBlue(52, 120, 210), kGreen(46, 160, 80), kRed(210, 60, 50), kOrange(235, 140, 30),
    kYellow(230, 190, 40), kPurple(140, 80, 190), kTeal(30, 150, 160), kGrey(120, 125, 135),
    kBrown(160, 110, 60), kPink(210, 80, 150);

// The label and band colour of each file picture.
struct FileLook {
    // The part of a member name after "file_", compared exactly by DrawKey.
    const char* key;
    // Text in UTF-8; an empty one gives a page without a band.
    const char* label;
    QColor color;
};
// The rows take their colours from the constants above, so the table has to stay below them.
const FileLook kFiles[] = {
    {"executable", "EXE", kGreen}, {"document", "DOC", kBlue},       {"link", "LNK", kTeal},
    {"generic", "", kGrey},        {"audio", "\u266B", kPurple},     {"spreadsheet", "XLS", kGreen},
    {"text", "TXT", kGrey},        {"video", "\u25B6", kRed},        {"web", "WEB", kTeal},
    {"image", "IMG", kOrange},     {"presentation", "PPT", kOrange}, {"pdf", "PDF", kRed},
    {"script", "SH", kBrown},      {"office", "ODF", kBlue},         {"library", "LIB", kGrey},
    {"mail", "@", kBlue},          {"database", "DB", kBrown},       {"gif", "GIF", kPink},
    {"icon", "ICO", kYellow},      {"vector", "SVG", kPurple},       {"photo", "JPG", kOrange},
};

// The member name without its set prefix ("bmp16_file_text" -> "file_text").
std::string KeyOf(const std::string& name) {
    // Only the first underscore counts. The rest keeps its own, which the prefix tests in DrawKey
    // rely on; a name without an underscore is used whole.
    const size_t underscore = name.find('_');
    return underscore == std::string::npos ? name : name.substr(underscore + 1);
}

// Maps a key to shapes. The tests run from top to bottom and a matching branch returns, so a new
// key needs a branch of its own and must not begin with a prefix that an earlier branch claims.
// The drawing calls return void, so "return" before one draws and ends the branch in one step. A
// key without a branch reaches the last two statements.
void DrawKey(Canvas& c, const std::string& key) {
    QPainter& p = c.painter();
    const Look& look = c.look();
    // rfind with position 0 finds the text only at the start, which makes it a prefix test. An
    // unknown type finds no row in the table and runs on to the fallback at the end.
    if (key.rfind("file_", 0) == 0) {
        const std::string type = key.substr(5);
        for (const FileLook& file : kFiles)
            if (type == file.key) {
                c.Page(file.color, QString::fromUtf8(file.label));
                // The generic page has no band, so its four lines may run from y 38 to 65; the
                // others get two lines above their band.
                if (type == "generic")
                    c.Lines(30, 70, 38, 4);
                else
                    c.Lines(30, 70, 24, 2);
                // At this angle and scale the arrow is a small one in the middle of the page,
                // pointing to the upper right.
                if (type == "link") c.Arrow(-45, kTeal, 0.45);
                return;
            }
    }
    if (key.rfind("drive_", 0) == 0) {
        // A type other than those tested below is drawn as a hard disk with a green light.
        const std::string type = key.substr(6);
        if (type == "optical") return c.Disc(kGrey);
        if (type == "floppy") {
            c.Pen(look.ink, 4);
            c.Brush(Tint(kBlue, look.dark));
            p.drawRect(QRectF(10, 10, 76, 76));
            c.Brush(look.paper);
            p.drawRect(QRectF(26, 10, 44, 26));
            p.drawRect(QRectF(22, 52, 52, 34));
            return;
        }
        const QColor led = type == "network"     ? kTeal
                           : type == "ram"       ? kPurple
                           : type == "removable" ? kOrange
                                                 : kGreen;
        const char* label = type == "network"     ? "NET"
                            : type == "ram"       ? "RAM"
                            : type == "removable" ? "USB"
                                                  : "HDD";
        return c.Drive(led, label);
    }
    if (key == "folder") return c.Folder(kYellow);
    if (key == "folder_special") {
        // The base picture goes first and the badge over it; the other badged keys follow the same
        // order.
        c.Folder(kYellow);
        return c.Badge(kBlue, "\u2605");
    }
    if (key == "archive") return c.Box(kBrown);
    if (key == "7z" || key == "rar" || key == "zip" || key == "spanned") {
        c.Box(kBrown);
        const QColor color = key == "7z"    ? kGreen
                             : key == "rar" ? kPurple
                             : key == "zip" ? kBlue
                                            : kGrey;
        // The banner is wider than the box, from x 6 to 90 against 12 to 84, and lies across its
        // front. The label is the key in capitals, except that "spanned" shows "001".
        c.NoPen();
        c.Brush(Tint(color, look.dark));
        p.drawRoundedRect(QRectF(6, 52, 84, 32), 6, 6);
        const QString label = key == "spanned" ? "001" : QString::fromStdString(key).toUpper();
        return c.Text(QRectF(6, 52, 84, 32), label, Qt::white, 22);
    }
    if (key == "diskimage") {
        c.Disc(kTeal);
        return c.Text(QRectF(0, 0, 96, 96), "", look.ink, 10);
    }
    if (key == "package") {
        c.Box(kOrange);
        return c.Badge(kGreen, "\u2193");
    }
    if (key == "archive_add") {
        c.Box(kBrown);
        return c.Badge(kGreen, "+");
    }
    if (key == "archive_extract") {
        c.Box(kBrown);
        return c.Badge(kBlue, "\u2197");
    }
    if (key == "archive_extract_tonew") {
        c.Folder(kYellow);
        return c.Badge(kBlue, "\u2197");
    }
    if (key == "archive_convert") {
        c.Box(kBrown);
        return c.Badge(kOrange, "\u21C4");
    }
    if (key == "test") return c.Check(kGreen);
    if (key == "delete") return c.Cross(kRed);
    if (key == "delete_clear") {
        c.Pen(look.ink, 4);
        c.Brush(look.shade);
        // The bin's body spans x 22 to 74, and the lid stands out 8 units beyond it on both sides.
        p.drawRect(QRectF(22, 24, 52, 66));
        p.drawRect(QRectF(14, 12, 68, 12));
        return c.Lines(36, 60, 40, 4);
    }
    if (key == "delete_secure") {
        c.Page(kRed, "");
        return c.Badge(kRed, "\u2716");
    }
    if (key == "paste") return c.Clipboard(kBrown);
    if (key == "copy") {
        // The same sheet is drawn twice with opposite shifts: the rear one from x 10 to 70, the
        // front one from 30 to 90. The restore between them keeps the second shift from adding to
        // the first.
        p.save();
        p.translate(-10, -6);
        c.Page(kBlue, "");
        p.restore();
        p.save();
        p.translate(10, 6);
        c.Page(kBlue, "");
        p.restore();
        return;
    }
    if (key == "cut") return c.Scissors(kRed);
    if (key == "run" || key == "run_preview" || key == "run_with") {
        // The triangle is common to the three keys; the two variants add a badge, and plain "run"
        // ends without one.
        c.Pen(look.ink, 4);
        c.Brush(Tint(kGreen, look.dark));
        p.drawPolygon(QPolygonF({QPointF(18, 10), QPointF(84, 48), QPointF(18, 86)}));
        if (key == "run_preview") return c.Badge(kBlue, "\u25C9");
        if (key == "run_with") return c.Badge(kOrange, "\u2026");
        return;
    }
    if (key == "save") {
        c.Pen(look.ink, 4);
        c.Brush(Tint(kBlue, look.dark));
        p.drawRect(QRectF(10, 10, 76, 76));
        c.Brush(look.paper);
        p.drawRect(QRectF(24, 10, 48, 28));
        return p.drawRect(QRectF(20, 54, 56, 32));
    }
    if (key == "info") {
        c.Pen(look.ink, 4);
        c.Brush(Tint(kBlue, look.dark));
        p.drawEllipse(QPointF(48, 48), 42, 42);
        return c.Text(QRectF(0, 0, 96, 96), "i", Qt::white, 60);
    }
    if (key == "navigation") {
        c.Pen(look.ink, 4);
        c.Brush(look.paper);
        p.drawEllipse(QPointF(48, 48), 42, 42);
        c.NoPen();
        c.Brush(Tint(kRed, look.dark));
        // The two halves of the needle share the edge from x 38 to 58 at y 48; the red one points
        // up and the one in ink down.
        p.drawPolygon(QPolygonF({QPointF(48, 10), QPointF(58, 48), QPointF(38, 48)}));
        c.Brush(look.ink);
        return p.drawPolygon(QPolygonF({QPointF(48, 86), QPointF(58, 48), QPointF(38, 48)}));
    }
    if (key == "keyfile") return c.Key(kYellow);
    if (key == "password_set") return c.Lock(kGreen, true);
    if (key == "password_notset") return c.Lock(kGrey, false);
    if (key == "navigation_back") return c.Arrow(180, kBlue);
    if (key == "navigation_forward") return c.Arrow(0, kBlue);
    if (key == "navigation_up") return c.Arrow(-90, kBlue);
    if (key == "navigation_refresh") return c.CircleArrow(kGreen, true);
    if (key == "navigation_refreshing") return c.CircleArrow(kOrange, true);
    if (key == "undo") return c.CircleArrow(kBlue, false);
    if (key == "navigation_flat" || key == "flat") {
        c.NoPen();
        c.Brush(Tint(key == "flat" ? kTeal : kBlue, look.dark));
        // Each bar moves 6 units in and loses 12 in width, so all four stay centred: widths 80,
        // 68, 56 and 44 at y 12, 32, 52 and 72.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(8 + i * 6, 12 + i * 20, 80 - i * 12, 12), 3, 3);
        return;
    }
    if (key == "search") return c.Magnifier(kBlue);
    if (key == "search_here") {
        c.Folder(kYellow);
        p.save();
        // The shift and scale put the lens centre at 28 + 0.7 * 40 = 56 and the handle's end near
        // 88, in the lower right of the folder.
        p.translate(28, 28);
        p.scale(0.7, 0.7);
        c.Magnifier(kBlue);
        p.restore();
        return;
    }
    if (key == "bookmarks") return c.Star(kYellow);
    if (key == "bookmarks_add") {
        c.Star(kYellow);
        return c.Badge(kGreen, "+");
    }
    if (key == "history") return c.Clock(kBlue);
    if (key == "desktop") return c.Monitor(kTeal);
    if (key == "computer") {
        c.Monitor(kBlue);
        return c.Text(QRectF(8, 12, 80, 54), "\u2302", Qt::white, 34);
    }
    if (key == "home") return c.House(kOrange);
    if (key == "downloads") {
        // The tray lies behind: the arrow points down, and its tip at about y 78 reaches into it.
        c.Tray(kGrey);
        return c.Arrow(90, kGreen, 0.8);
    }
    if (key == "cloud") return c.Cloud(kTeal);
    if (key == "options" || key == "settings") return c.Gear(key == "options" ? kGrey : kBlue);
    if (key == "stop") {
        QPolygonF octagon;
        // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right; starting at
        // 0 would stand the octagon on a corner.
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI / 8 + i * M_PI / 4;
            octagon << QPointF(48 + 42 * std::cos(a), 48 + 42 * std::sin(a));
        }
        c.Pen(look.ink, 4);
        c.Brush(Tint(kRed, look.dark));
        p.drawPolygon(octagon);
        c.Pen(Qt::white, 10);
        return p.drawLine(QPointF(26, 48), QPointF(70, 48));
    }
    if (key == "find_duplicates") {
        p.save();
        // At a scale of 0.8 the first page spans x 4 to 52 and the second x 46 to 94, lower down
        // and slightly over the first. Both restores are needed so that the equals sign is placed
        // on the unscaled canvas.
        p.translate(-12, 0);
        p.scale(0.8, 0.8);
        c.Page(kBlue, "");
        p.restore();
        p.save();
        p.translate(30, 18);
        p.scale(0.8, 0.8);
        c.Page(kBlue, "");
        p.restore();
        return c.Text(QRectF(0, 40, 96, 50), "=", Tint(kOrange, look.dark), 50);
    }
    if (key == "properties") {
        c.Page(kGrey, "");
        c.Lines(30, 70, 30, 5);
        return;
    }
    if (key == "rename") {
        c.Pen(look.ink, 4);
        c.Brush(look.paper);
        p.drawRect(QRectF(6, 28, 84, 40));
        // The letters' box ends at x 66, left of the upright bar at 72, which reaches beyond the
        // field above and below.
        c.Text(QRectF(6, 28, 60, 40), "ab", look.ink, 28);
        c.Pen(Tint(kBlue, look.dark), 6);
        return p.drawLine(QPointF(72, 20), QPointF(72, 76));
    }
    if (key.rfind("picture", 0) == 0) {
        // Any key beginning with "picture" gets this base; one without a known ending stays
        // without a badge.
        c.Picture(kBlue);
        if (key == "picture_modify") return c.Badge(kOrange, "\u270E");
        if (key == "picture_crop") return c.Badge(kGreen, "\u2702");
        if (key == "picture_rl") return c.Badge(kPurple, "\u21BA");
        if (key == "picture_rr") return c.Badge(kPurple, "\u21BB");
        return;
    }
    if (key == "menu") {
        c.NoPen();
        c.Brush(look.ink);
        // The bars start at y 20, 42 and 64 and are 10 units high, so 12 units stay free between
        // them.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(14, 20 + i * 22, 68, 10), 4, 4);
        return;
    }
    if (key == "separator") {
        c.Pen(look.ink, 8);
        c.NoBrush();
        return p.drawPolyline(QPolygonF({QPointF(36, 20), QPointF(62, 48), QPointF(36, 76)}));
    }
    if (key == "detailsf") return c.Bars(kBlue, 4, false);
    if (key == "listf") return c.Bars(kTeal, 6, false);
    if (key == "iconsf") return c.Bars(kBlue, 0, true);
    if (key == "av") {
        c.Pen(look.ink, 4);
        c.Brush(Tint(kGreen, look.dark));
        p.drawPolygon(QPolygonF({QPointF(48, 6), QPointF(86, 20), QPointF(80, 60), QPointF(48, 90),
                                 QPointF(16, 60), QPointF(10, 20)}));
        // White passes through Tint unchanged, so the mark looks the same in both variants.
        return c.Check(Qt::white);
    }
    if (key == "filter") {
        c.Pen(look.ink, 4);
        c.Brush(Tint(kBlue, look.dark));
        return p.drawPolygon(QPolygonF({QPointF(8, 12), QPointF(88, 12), QPointF(56, 50),
                                        QPointF(56, 86), QPointF(40, 76), QPointF(40, 50)}));
    }
    if (key == "collapse") {
        c.Pen(look.ink, 10);
        c.NoBrush();
        p.drawPolyline(QPolygonF({QPointF(16, 44), QPointF(48, 16), QPointF(80, 44)}));
        return p.drawPolyline(QPolygonF({QPointF(16, 80), QPointF(48, 52), QPointF(80, 80)}));
    }
    if (key == "nonthemed5") return c.Gear(kTeal);
    // The message dialog's pictures.
    if (key == "info_dialog") {
        // The dialog pictures use fixed colours instead of those of the look, since main draws
        // them once and not per variant.
        c.Pen(QColor(30, 80, 160), 4);
        c.Brush(kBlue);
        p.drawEllipse(QPointF(48, 48), 42, 42);
        return c.Text(QRectF(0, 0, 96, 96), "i", Qt::white, 60);
    }
    if (key == "warning_dialog") {
        c.Pen(QColor(150, 110, 0), 4);
        c.Brush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(48, 6), QPointF(92, 86), QPointF(4, 86)}));
        return c.Text(QRectF(0, 24, 96, 66), "!", QColor(40, 40, 40), 54);
    }
    if (key == "error_dialog") {
        c.Pen(QColor(140, 30, 20), 4);
        c.Brush(kRed);
        p.drawEllipse(QPointF(48, 48), 42, 42);
        // Drawn here rather than with Cross, which would draw thicker strokes reaching almost to
        // the edge of the circle at its default inset.
        c.Pen(Qt::white, 12);
        p.drawLine(QPointF(30, 30), QPointF(66, 66));
        return p.drawLine(QPointF(66, 30), QPointF(30, 66));
    }
    // A key without a branch is reported but does not fail the run: it gets a grey page with a
    // question mark, so its file still exists.
    std::fprintf(stderr, "draw-icons: no picture for %s\n", key.c_str());
    c.Page(kGrey, "?");
}

bool DrawTo(const QString& file, const std::string& key, int side, const Look& look) {
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; what no shape covers stays
    // transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, since a painter must be
        // finished with its device first.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Maps the 96 units to the wanted side: at 48 pixels each unit is half a pixel. Every
        // width and font size set later is scaled by this as well.
        painter.scale(side / 96.0, side / 96.0);
        Canvas canvas(painter, look);
        DrawKey(canvas, key);
    }
    return image.save(file, "PNG");
}

// Every picture of both sets at 48 pixels, the light ones on white, the dark ones on a dark grey.
int WriteSheet(const QString& folder, const QString& file) {
    const int perRow = 20, cell = 52;
    // The same sets are left out here as in main's loop, which writes the files this function
    // reads.
    std::vector<QString> names;
    for (const IconMemberInfo& member : IconMemberTable())
        if (member.set != IconSet::Dialog && member.set != IconSet::ToolbarCopy)
            names.push_back(QString::fromStdString(std::string(member.name) + ".png"));
    // Rounds up, so a last row that is not full still counts: 45 names give (45 + 19) / 20 = 3
    // rows.
    const int rows = (static_cast<int>(names.size()) + perRow - 1) / perRow;
    QImage sheet(perRow * cell, 2 * rows * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    // The upper half stays white for the light set, and the lower half of equal height gets the
    // dark ground.
    painter.fillRect(0, rows * cell, perRow * cell, rows * cell, QColor(45, 45, 48));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < names.size(); ++i) {
        // A cell of 52 holds a picture of 48 with a margin of 2 on each side: name 21 is in column
        // 1 of row 1, at (54, 54).
        const int x = static_cast<int>(i % perRow) * cell + 2;
        const int y = static_cast<int>(i / perRow) * cell + 2;
        painter.drawImage(QRect(x, y, 48, 48), QImage(folder + "/light/" + names[i]));
        // The dark picture sits exactly rows cells below its light partner, so the two can be
        // compared. A file that cannot be loaded gives a null image and leaves its cell empty.
        painter.drawImage(QRect(x, y + rows * cell, 48, 48), QImage(folder + "/dark/" + names[i]));
    }
    // Must come before save, while the painter is still open on the sheet.
    painter.end();
    return sheet.save(file) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application object exists, because that is when Qt picks its platform plugin;
    // with "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never used by name, but drawing text needs it for the font system, so it has to live until
    // the end of main.
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--sheet")
        return WriteSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Saving an image does not create folders. The results are not tested: if a folder is missing,
    // the first save into it fails and ends the run with 1.
    QDir().mkpath(out + "/light");
    QDir().mkpath(out + "/dark");
    // The two looks give the same shapes opposite contrast: dark ink on light paper, and light ink
    // on dark paper.
    const Look light{QColor(50, 54, 60), QColor(250, 250, 250), QColor(205, 210, 218), false};
    const Look dark{QColor(225, 228, 235), QColor(70, 74, 82), QColor(110, 115, 125), true};
    int written = 0;
    for (const IconMemberInfo& member : IconMemberTable()) {
        if (member.set == IconSet::Dialog || member.set == IconSet::ToolbarCopy) continue;
        const int side = BuiltInIconSide(member.set);
        // The key is the same for members that differ only in the set prefix, so one branch of
        // DrawKey serves them at their different sides.
        const std::string key = KeyOf(member.name);
        for (bool isDark : {false, true}) {
            const QString file =
                out + "/" + QString::fromStdString(BuiltInIconSubpath(member, isDark));
            // The first failed save ends the run; pictures written before it stay on disk.
            if (!DrawTo(file, key, side, isDark ? dark : light)) return 1;
            ++written;
        }
    }
    // Pairs of file name and key. These keys are not taken from the member table, so they must
    // match the dialog branches of DrawKey by hand.
    const char* dialogs[][2] = {{"bmpDlg_info.png", "info_dialog"},
                                {"bmpDlg_warning.png", "warning_dialog"},
                                {"bmpDlg_error.png", "error_dialog"}};
    for (const auto& dialog : dialogs) {
        // Written once, directly into the output folder, at a side of 96, where one canvas unit is
        // one pixel.
        if (!DrawTo(out + "/" + dialog[0], dialog[1], 96, light)) return 1;
        ++written;
    }
    std::printf("%d pictures written to %s\n", written, argv[1]);
    return 0;
}
