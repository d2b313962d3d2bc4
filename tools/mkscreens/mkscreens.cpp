// mkscreens: draws the two screenshots the tests and benchmarks work on, at build time.
//   mkscreens OUTPUT_FOLDER
// writes question-833x569.png (a web quiz's question page, the size of the add-question window's
// picture area) and desktop-1920x1080.png (a whole desktop: a browser showing such a page, a man
// page in a dark terminal, a file listing, a calculator and a clock). Both are what teachers
// paste: anti-aliased text of several fonts, flat colours, thin lines and small icons, the
// content that is hardest on a JPEG encoder. Only fonts that scripts/deps.sh installs are used;
// a missing one stops the build rather than silently falling back to another face.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextDocument>
#include <QtMath>
#include <cstdio>

namespace {

// main checks these five family names against the installed fonts. A name added here has to be
// added to the list there as well, or Qt would draw its text in some other face without an error.
const char* const kSans = "DejaVu Sans";
const char* const kMono = "DejaVu Sans Mono";
const char* const kSerif = "DejaVu Serif";
const char* const kArial = "Liberation Sans";   // the browser's form controls
const char* const kCalibri = "Carlito";         // the page's small print

// The size is in pixels, not points, so the layout does not change with the screen resolution Qt
// assumes. Positions across this program are fixed pixel numbers that count on that.
QFont Font(const char* family, int px, bool bold = false, bool italic = false) {
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// An invalid line colour, as a plain QColor() is, means no outline. The save and restore keep the
// antialiasing from leaking into the caller's drawing, much of which relies on hard one-pixel
// edges.
void RoundRect(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& line) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(line.isValid() ? QPen(line, 1) : QPen(Qt::NoPen));
    // The half-pixel inset puts the centre of a 1 px pen on pixel centres. A box from x = 10 with
    // width 100 gets its line from 10.5 to 109.5, which fills columns 10 and 109 exactly instead
    // of smearing over two columns each.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

// Text at a baseline.
void Say(QPainter& p, double x, double y, const QString& s, const QFont& f, const QColor& c) {
    // Font and pen stay set on the painter afterwards, so code that draws lines after a call here
    // has to set its own pen first.
    p.setFont(f);
    p.setPen(c);
    p.drawText(QPointF(x, y), s);
}

// A paragraph of simple HTML (italics, superscripts) wrapped to a width; returns its height.
double Paragraph(QPainter& p, const QPointF& at, double width, const QString& html, const QFont& f) {
    QTextDocument doc;
    // A QTextDocument has a margin of 4 px by default, which would push the text out of line with
    // the heading and the figure at the same x.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(f);
    doc.setTextWidth(width);
    doc.setHtml(html);
    p.save();
    // drawContents draws from the painter's origin, so the origin is moved to the wanted corner
    // for this one call.
    p.translate(at);
    doc.drawContents(&p);
    p.restore();
    // The height is that of the text as wrapped to the given width, so it grows as the width
    // shrinks. QuizPage places everything under the question by it.
    return doc.size().height();
}

// ---- the quiz page ----------------------------------------------------------------------

struct Entry {
    const char* text;
    // The state picks the row's colours in QuizPage; Plain keeps dark ink on white.
    enum State { Plain, Done, Flagged, Current } state;
};

// The page's heading "Question 6", the "5 of 12 answered" line and the length of the progress bar
// are written out separately in QuizPage, so a change to these entries has to be carried over
// there by hand. The texts are read as UTF-8.
const Entry kEntries[] = {
    {"1. Angle sums", Entry::Done},
    {"2. Exterior angles", Entry::Done},
    {"3. Isosceles triangles", Entry::Done},
    {"4. Area \u2691", Entry::Flagged},
    {"5. Similar triangles", Entry::Done},
    {"6. Pythagoras", Entry::Current},
    {"7. Converse", Entry::Plain},
    {"8. Distance on a grid", Entry::Plain},
    {"9. Trig ratios", Entry::Plain},
    {"10. Elevation", Entry::Plain},
    {"11. Bearings", Entry::Plain},
    {"12. Word problem", Entry::Plain},
};

// Colours can be built before main runs because QColor needs no application object. Fonts do need
// one, which is why they are kept as names above and made by Font at the point of use.
const QColor kPageBack(0xf3, 0xf4, 0xf8);
const QColor kNavy(0x2b, 0x55, 0x96);
const QColor kInk(0x1f, 0x23, 0x2b);
const QColor kRed(0xb0, 0x2a, 0x1e);

// c is the centre of the dial, not of the whole icon: the stem and the crown reach r + 4 above it,
// 11 px for r = 7, while nothing but the ring lies below.
void StopwatchIcon(QPainter& p, const QPointF& c, double r, const QColor& ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.drawLine(QPointF(c.x(), c.y() - r - 1), QPointF(c.x(), c.y() - r - 4));
    p.drawLine(QPointF(c.x() - 3, c.y() - r - 4), QPointF(c.x() + 3, c.y() - r - 4));
    p.drawLine(c, QPointF(c.x() + r * 0.55, c.y() - r * 0.45));
    p.restore();
}

// The ring's inner edge is at 6.5 - 0.6 = 5.9 px and the dot's radius is 3.8, so about 2 px of
// white stay between them when the button is on.
void RadioButton(QPainter& p, const QPointF& c, bool on) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(0x1a, 0x6f, 0xd8) : QColor(0x76, 0x76, 0x76), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 6.5, 6.5);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1a, 0x6f, 0xd8));
        p.drawEllipse(c, 3.8, 3.8);
    }
    p.restore();
}

void Button(QPainter& p, const QRectF& r, const QString& label, bool primary) {
    RoundRect(p, r, 3, primary ? kNavy : QColor(0xef, 0xef, 0xef),
              primary ? QColor(0x1c, 0x3d, 0x70) : QColor(0x8d, 0x8d, 0x8d));
    p.setFont(Font(kArial, 14));
    p.setPen(primary ? Qt::white : QColor(0x11, 0x11, 0x11));
    p.drawText(r, Qt::AlignCenter, label);
}

// The triangle figure of the question: right angle at Q, not to scale, labelled sides.
void Triangle(QPainter& p, const QRectF& box) {
    p.fillRect(box, Qt::white);
    p.setPen(QColor(0xdc, 0xde, 0xe4));
    // A 1 px pen draws a rectangle one pixel wider and higher than its size, hence the -1: the
    // frame of a 230 x 190 box stays inside the box. It also counts on the painter having no brush
    // set, or the white would be painted over.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    const double left = box.left() + 42, bottom = box.bottom() - 32;
    // For a 230 x 190 box at the origin, R is (42, 30), Q is (42, 158) and P is (194, 158). The
    // legs are thus 128 px for the 12 m side and 152 px for the 5 m side; the margins around them
    // hold the labels.
    const QPointF R(left, box.top() + 30), Q(left, bottom), P(box.right() - 36, bottom);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF tri{R, Q, P};
    p.setBrush(QColor(0xfd, 0xf1, 0xc9));
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1.6));
    p.drawPolygon(tri);
    // The side asked for, in the page's blue.
    p.setPen(QPen(QColor(0x2f, 0x4f, 0x8a), 2.2));
    // Drawn after the polygon, so that the 2.2 px line covers the 1.6 px outline along this side.
    p.drawLine(R, P);
    p.restore();
    p.setPen(QPen(QColor(0x22, 0x22, 0x22), 1));
    p.setBrush(Qt::NoBrush);
    // The right-angle mark shares its lower left corner with Q. It comes after the restore, with
    // antialiasing off again, so its lines stay sharp.
    p.drawRect(QRectF(Q.x(), Q.y() - 13, 13, 13));
    const QFont serif = Font(kSerif, 17, false, true);
    Say(p, R.x() - 17, R.y() - 2, "R", serif, kInk);
    Say(p, Q.x() - 20, Q.y() + 16, "Q", serif, kInk);
    Say(p, P.x() + 5, P.y() + 16, "P", serif, kInk);
    const QFont label = Font(kSans, 13);
    Say(p, box.left() + 3, (R.y() + Q.y()) / 2 + 5, "12 m", label, kRed);
    Say(p, (Q.x() + P.x()) / 2 - 12, Q.y() + 19, "5 m", label, kRed);
    Say(p, (R.x() + P.x()) / 2 + 8, (R.y() + P.y()) / 2 - 4, "?", Font(kSans, 15, true), QColor(0x2f, 0x4f, 0x8a));
    Say(p, box.right() - 74, box.top() + 14, "not to scale", Font(kCalibri, 12, false, true), QColor(0x80, 0x80, 0x80));
}

// One question page filling r: header band, question list, question, figure, options,
// buttons, progress and footer. Wider pages lay the same parts out wider.
void QuizPage(QPainter& p, const QRect& r) {
    p.save();
    // The clip is set before the origin moves because r is in the caller's coordinates; after the
    // translate it would be shifted by r's corner a second time. From there on, (0, 0) is the
    // page's own top left corner.
    p.setClipRect(r);
    p.translate(r.topLeft());
    const int w = r.width(), h = r.height();
    p.fillRect(0, 0, w, h, kPageBack);

    // Header band with the test's title and the time left.
    const int band = 53;
    p.fillRect(0, 0, w, band, kNavy);
    p.fillRect(0, band - 2, w, 2, QColor(0x1d, 0x3f, 0x76));
    Say(p, 17, 33, "Year 10 Mathematics \u2014 Topic Test: Right-Angled Triangles", Font(kSans, 18), Qt::white);
    // Placed from the right edge, so it keeps 18 px of margin at any page width: on the 833 px
    // page it runs from 713 to 815.
    const QRectF timer(w - 120, 10, 102, 33);
    RoundRect(p, timer, 3, QColor(0xf0, 0xa7, 0x32), QColor(0xd8, 0x8c, 0x1c));
    StopwatchIcon(p, QPointF(timer.left() + 19, timer.center().y() + 1), 7, QColor(0x26, 0x1a, 0x06));
    Say(p, timer.left() + 34, timer.top() + 23, "18:07", Font(kSans, 18, true), QColor(0x26, 0x1a, 0x06));

    // Question list.
    const int side = 170;
    p.fillRect(0, band, side, h - band, Qt::white);
    p.fillRect(side, band, 1, h - band, QColor(0xd5, 0xd8, 0xe0));
    Say(p, 10, band + 23, "Questions", Font(kSans, 13, true), kInk);
    const QFont entryFont = Font(kSans, 13);
    const QFontMetrics fm(entryFont);
    double y = band + 29;
    for (const Entry& e : kEntries) {
        // The height of 200 is just room for wrapping. What counts is the width of 140, which must
        // equal the width the text is drawn with further down, or a row could be measured for
        // fewer lines than it shows.
        const QRect textBox(16, 0, side - 30, 200);
        const QRect need = fm.boundingRect(textBox, Qt::TextWordWrap, QString::fromUtf8(e.text));
        // The 10 px are the space around the text, which starts 4 px below the row's top. For text
        // 16 px high the row is 26, its coloured patch 24, and the next row starts 27 px lower, so
        // 3 px of white separate two patches.
        const double rowH = need.height() + 10;
        QColor back = Qt::white, ink = kInk;
        if (e.state == Entry::Done) back = QColor(0xd8, 0xf0, 0xd8);
        if (e.state == Entry::Flagged) back = QColor(0xfd, 0xe2, 0xc4);
        if (e.state == Entry::Current) back = kNavy, ink = Qt::white;
        // Rows left white need no patch. The patch has to come before the text, which it would
        // otherwise cover.
        if (back != Qt::white) RoundRect(p, QRectF(10, y, side - 20, rowH - 2), 2, back, QColor());
        p.setFont(entryFont);
        p.setPen(ink);
        p.drawText(QRectF(16, y + 4, side - 30, rowH), Qt::TextWordWrap, QString::fromUtf8(e.text));
        y += rowH + 1;
    }

    // The question.
    const int x0 = side + 21, right = w - 21;
    Say(p, x0, band + 33, "Question 6", Font(kSans, 20, true), kNavy);
    // Say does not report where its text ended, so the heading is measured again here. The font
    // must be the same as in the call above for the gap of 7 px to hold.
    Say(p, x0 + QFontMetrics(Font(kSans, 20, true)).horizontalAdvance("Question 6") + 7, band + 33, "(3 marks)",
        Font(kSans, 13, true), QColor(0x66, 0x66, 0x66));
    // The text is 621 px wide on the 833 px page and 934 px on the 1146 px page of the desktop, so
    // it may wrap to a different number of lines. The figure, options, hint, buttons and progress
    // bar all move with the height returned.
    const double textH = Paragraph(
        p, QPointF(x0, band + 42), right - x0,
        "<p style='color:#1f232b; line-height:125%'>A ladder leans against a vertical wall. In the right-angled triangle <i>PQR</i> "
        "the foot of the ladder is <i>PQ</i> = 5 m from the wall and its top is <i>QR</i> = 12 m up the wall; the "
        "angle at <i>Q</i> is 90\u00b0. Calculate the length of the ladder <i>PR</i>. Give your answer to 1 decimal "
        "place where necessary.</p>",
        Font(kSans, 15));

    // Figure and the four options beside it.
    const double figTop = band + 48 + textH + 8;
    const QRectF fig(x0, figTop, 230, 190);
    Triangle(p, fig);
    const double optLeft = fig.right() + 18;
    const char* const options[] = {"A)  11.0 m", "B)  13 m", "C)  17 m", "D)  10.9 m"};
    for (int i = 0; i < 4; ++i) {
        // Boxes 34 px high every 41 px leave gaps of 7. The last one ends at 7 + 3 * 41 + 34 = 164
        // px below the figure's top, within its height of 190. Their width takes up whatever the
        // page has left.
        const QRectF box(optLeft, figTop + 7 + i * 41, right - optLeft, 34);
        // The chosen option is B, 13 m, the right answer to the question: 5 * 5 + 12 * 12 = 169 =
        // 13 * 13.
        const bool on = i == 1;
        RoundRect(p, box, 3, on ? QColor(0xe6, 0xee, 0xfb) : Qt::white,
                  on ? QColor(0x2f, 0x55, 0x96) : QColor(0xc6, 0xc9, 0xd0));
        RadioButton(p, QPointF(box.left() + 22, box.center().y()), on);
        Say(p, box.left() + 36, box.center().y() + 6, options[i], Font(kSans, 15), kInk);
    }

    // Hint with a formula set in a code span.
    double rowY = fig.bottom() + 20;
    const QFont hint = Font(kSans, 13), code = Font(kMono, 13);
    Say(p, x0, rowY, "Hint: use", hint, QColor(0x55, 0x58, 0x60));
    // The trailing space belongs to the measured string, so that the code span starts a word's gap
    // after "use".
    double cx = x0 + QFontMetrics(hint).horizontalAdvance("Hint: use ") + 1;
    // The spaces at both ends are part of the measured width and so become the padding inside the
    // grey patch.
    const QString formula = QString::fromUtf8(" a\u00b2 + b\u00b2 = c\u00b2 ");
    const double codeW = QFontMetrics(code).horizontalAdvance(formula);
    p.fillRect(QRectF(cx, rowY - 13, codeW, 18), QColor(0xe6, 0xe8, 0xec));
    Say(p, cx, rowY, formula, code, QColor(0x33, 0x33, 0x33));
    Say(p, cx + codeW + 3, rowY, ". Show your working on paper.", hint, QColor(0x55, 0x58, 0x60));

    // Buttons and progress.
    rowY += 14;
    // The buttons have fixed widths with 8 px between them: 103 + 8 = 111 and 111 + 126 + 8 = 245.
    // Labels are not measured, so a longer one needs its width and the offsets after it changed.
    Button(p, QRectF(x0, rowY, 103, 30), QString::fromUtf8("\u25c0 Previous"), false);
    Button(p, QRectF(x0 + 111, rowY, 126, 30), "Flag for review", false);
    Button(p, QRectF(x0 + 245, rowY, 77, 30), QString::fromUtf8("Next \u25b6"), true);
    Say(p, right - 150, rowY + 20, "Answer saved 10:42", Font(kCalibri, 14, false, true), QColor(0x2e, 0x7d, 0x32));
    rowY += 42;
    const QRectF track(x0, rowY, right - x0, 9);
    RoundRect(p, track, 4.5, QColor(0xdd, 0xdf, 0xe8), QColor());
    // On the 833 px page this is 621 * 5 / 12 = 258.75 px of green over the grey track. The
    // fraction has to agree with the text below it.
    RoundRect(p, QRectF(x0, rowY, (right - x0) * 5.0 / 12.0, 9), 4.5, QColor(0x2e, 0x9e, 0x48), QColor());
    Say(p, x0, rowY + 26, "5 of 12 answered \u00b7 1 flagged", Font(kCalibri, 14), QColor(0x5f, 0x63, 0x6b));

    // Footer of the page along the bottom.
    const int foot = h - 30;
    // On a page too short for it the footer is left out rather than drawn over the progress text.
    // On the 569 px page foot is 539 and rowY is 375 plus the question's height, so the footer
    // shows as long as the question is under 124 px high.
    if (foot > rowY + 40) {
        p.fillRect(side + 1, foot, w - side - 1, 30, QColor(0xe4, 0xe6, 0xec));
        p.fillRect(side + 1, foot, w - side - 1, 1, QColor(0xcf, 0xd2, 0xda));
        Say(p, x0, foot + 20, QString::fromUtf8("\u00a9 Northfield College \u00b7 Online assessment"),
            Font(kCalibri, 13), QColor(0x60, 0x64, 0x6c));
        const QString links = "Help   Accessibility   Privacy";
        // Right-aligned by hand: the measured width is taken off the right margin, so the font
        // measured must be the font drawn.
        Say(p, right - QFontMetrics(Font(kCalibri, 13)).horizontalAdvance(links), foot + 20, links, Font(kCalibri, 13),
            QColor(0x2b, 0x55, 0x96));
    }
    // Takes back the clip and the moved origin together, so the caller goes on in its own
    // coordinates.
    p.restore();
}

QImage QuestionScreenshot() {
    // A new QImage holds undefined pixels. No fill is needed here because QuizPage first paints
    // its whole rectangle, which is the whole image.
    QImage img(833, 569, QImage::Format_RGB32);
    QPainter p(&img);
    QuizPage(p, img.rect());
    // The page ends with the browser's viewport: a thin edge on the right and bottom.
    p.fillRect(832, 0, 1, 569, QColor(0x9a, 0x9a, 0x9a));
    p.fillRect(0, 568, 833, 1, QColor(0x9a, 0x9a, 0x9a));
    return img;
}

// ---- the desktop ---------------------------------------------------------------------------

// A plain X window frame: light title bar with an icon, a centred title and three buttons.
QRect XFrame(QPainter& p, const QRect& outer, const QString& title) {
    // The full rectangle is painted in the border's grey, and the title bar and the body then
    // cover all but a rim of one pixel. The caller has to fill the returned body, or the grey
    // shows through.
    p.fillRect(outer, QColor(0x9c, 0x9c, 0x9c));
    const QRect bar(outer.left() + 1, outer.top() + 1, outer.width() - 2, 18);
    p.fillRect(bar, QColor(0xe9, 0xe9, 0xe9));
    // QRect's bottom() is the last row inside the rectangle, not the one after it, so this line
    // lies on the bar's own lowest row.
    p.fillRect(bar.left(), bar.bottom(), bar.width(), 1, QColor(0xb4, 0xb4, 0xb4));
    // The X icon.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x2c, 0x1c), 2.2));
    p.drawLine(QPointF(bar.left() + 4, bar.top() + 4), QPointF(bar.left() + 14, bar.top() + 14));
    p.setPen(QPen(QColor(0x55, 0x2c, 0x1c), 1.0));
    p.drawLine(QPointF(bar.left() + 14, bar.top() + 4), QPointF(bar.left() + 4, bar.top() + 14));
    p.restore();
    p.setFont(Font(kSans, 10));
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(bar, Qt::AlignCenter, title);
    for (int i = 0; i < 3; ++i) {
        // Counted from the right: 0 is the cross, 1 the square and 2 the low dash. Each is 11 px
        // wide with 2 px to the next.
        const QRect b(bar.right() - 13 - i * 13, bar.top() + 3, 11, 11);
        p.fillRect(b, QColor(0xf6, 0xf6, 0xf6));
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.drawRect(b.adjusted(0, 0, -1, -1));
        if (i == 0) {
            p.drawLine(b.left() + 3, b.top() + 3, b.right() - 4, b.bottom() - 4);
            p.drawLine(b.right() - 4, b.top() + 3, b.left() + 3, b.bottom() - 4);
        } else if (i == 1) {
            p.drawRect(b.adjusted(3, 3, -4, -4));
        } else {
            p.drawLine(b.left() + 3, b.bottom() - 4, b.right() - 4, b.bottom() - 4);
        }
    }
    // The frame takes 2 px of the width and 20 px of the height: a window of 246 x 262 has a body
    // of 244 x 242. The sums in TerminalCells depend on these two numbers.
    return QRect(outer.left() + 1, bar.bottom() + 1, outer.width() - 2, outer.bottom() - bar.bottom() - 1);
}

// The tab strip takes 34 px and the toolbar 38, and the quiz page gets what remains: 686 of the
// desktop's 758 px. The darker rim is painted one pixel outside win.
void Browser(QPainter& p, const QRect& win) {
    // Window shadow, then the tab strip and the toolbar of a current browser.
    p.fillRect(win.adjusted(-1, -1, 1, 1), QColor(0x24, 0x4a, 0x72));
    const QColor strip(0xdc, 0xe5, 0xf3);
    p.fillRect(win, Qt::white);
    const QRect tabs(win.left(), win.top(), win.width(), 34);
    p.fillRect(tabs, strip);
    // Tab search button, the tab, the new-tab button.
    RoundRect(p, QRectF(tabs.left() + 8, tabs.top() + 7, 22, 22), 5, QColor(0xc8, 0xd3, 0xe6), QColor());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.6));
    p.drawPolyline(QPolygonF{{tabs.left() + 15.0, tabs.top() + 16.0}, {tabs.left() + 19.0, tabs.top() + 20.0},
                             {tabs.left() + 23.0, tabs.top() + 16.0}});
    p.restore();
    const QRectF tab(tabs.left() + 36, tabs.top() + 5, 240, 29);
    RoundRect(p, tab, 8, Qt::white, QColor());
    // The tab is rounded at all four corners; this squares the lower two, so that the tab runs
    // into the white toolbar without a notch.
    p.fillRect(QRectF(tab.left(), tab.bottom() - 8, tab.width(), 9), Qt::white);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(QPointF(tab.left() + 18, tab.center().y()), 7, 7);
    p.restore();
    Say(p, tab.left() + 22 - 7.5, tab.center().y() + 4, "Q", Font(kSans, 9, true), Qt::white);
    p.save();
    // The title is longer than its room and is cut 202 px from the tab's left edge. The clip sits
    // inside its own save and restore, or it would cut off the rest of the browser too.
    p.setClipRect(QRectF(tab.left() + 32, tab.top(), 170, tab.height()));
    Say(p, tab.left() + 34, tab.center().y() + 5, "Question 6 of 12 - Right-Angled Triangles", Font(kSans, 12),
        QColor(0x22, 0x22, 0x22));
    p.restore();
    // The title fades out under the close button, as browsers draw it.
    QLinearGradient fade(tab.left() + 180, 0, tab.left() + 204, 0);
    // The fade runs from 180 to 204 px, across the place where the clip cuts the title, and is
    // about 92% white there, so no letter ends in a hard edge.
    fade.setColorAt(0, QColor(255, 255, 255, 0));
    fade.setColorAt(1, Qt::white);
    p.fillRect(QRectF(tab.left() + 180, tab.top() + 3, 24, tab.height() - 6), fade);
    Say(p, tab.right() - 24, tab.center().y() + 5, QString::fromUtf8("\u2715"), Font(kSans, 12),
        QColor(0x44, 0x44, 0x44));
    Say(p, tab.right() + 12, tab.center().y() + 7, "+", Font(kSans, 20), QColor(0x44, 0x44, 0x44));
    // Minimise, maximise, close.
    const QColor ctl(0x33, 0x33, 0x33);
    const int cy = tabs.top() + 17;
    p.setPen(QPen(ctl, 1));
    p.drawLine(win.right() - 96, cy, win.right() - 86, cy);
    p.drawRect(win.right() - 62, cy - 5, 9, 9);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ctl, 1.3));
    p.drawLine(QPointF(win.right() - 24, cy - 5), QPointF(win.right() - 14, cy + 5));
    p.drawLine(QPointF(win.right() - 14, cy - 5), QPointF(win.right() - 24, cy + 5));
    p.restore();

    // Toolbar: back, forward, reload, the address field, a star, the profile and the menu.
    const QRect bar(win.left(), tabs.bottom() + 1, win.width(), 38);
    p.fillRect(bar, Qt::white);
    p.fillRect(bar.left(), bar.bottom(), bar.width(), 1, QColor(0xd6, 0xd9, 0xde));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // center() of a QRect is a whole number; the added half is the middle of that pixel row, the
    // axis the toolbar's icons are drawn around.
    const double my = bar.center().y() + 0.5;
    // dir is 1 for an arrow to the left and -1 for its mirror image. With x = 50 and dir = 1 the
    // tip is at 44 and the barbs end at 49; with -1 they are at 56 and 51. Antialiasing comes from
    // the surrounding save block.
    auto arrow = [&](double x, int dir, const QColor& c) {
        p.setPen(QPen(c, 1.6));
        p.drawLine(QPointF(x - 6 * dir, my), QPointF(x + 6 * dir, my));
        p.drawPolyline(QPolygonF{{x - 1.0 * dir, my - 5}, {x - 6.0 * dir, my}, {x - 1.0 * dir, my + 5}});
    };
    arrow(bar.left() + 20, 1, QColor(0x77, 0x77, 0x77));
    arrow(bar.left() + 48, -1, QColor(0xaa, 0xaa, 0xaa));
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.6));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at 60 degrees and sweeps 290, to 350, and the gap of 70 degrees at the right holds
    // the short stroke of the arrow's head.
    p.drawArc(QRectF(bar.left() + 70, my - 6, 12, 12), 60 * 16, 290 * 16);
    p.drawLine(QPointF(bar.left() + 80, my - 7), QPointF(bar.left() + 81, my - 2));
    p.restore();
    const QRectF address(bar.left() + 98, bar.top() + 5, bar.width() - 200, 28);
    RoundRect(p, address, 14, QColor(0xee, 0xf1, 0xf6), QColor());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.2));
    p.drawEllipse(QPointF(address.left() + 17, address.center().y()), 6, 6);
    p.restore();
    Say(p, address.left() + 15.5, address.center().y() + 4, "i", Font(kSans, 10, true), QColor(0x44, 0x44, 0x44));
    Say(p, address.left() + 28, address.center().y() + 5, "File", Font(kSans, 13), QColor(0x33, 0x33, 0x33));
    p.fillRect(QRectF(address.left() + 60, address.top() + 7, 1, 14), QColor(0xbb, 0xbb, 0xbb));
    Say(p, address.left() + 70, address.center().y() + 5, "/home/teacher/tests/right-triangles/question6.html",
        Font(kSans, 13), QColor(0x22, 0x22, 0x22));
    Say(p, address.right() - 26, address.center().y() + 6, QString::fromUtf8("\u2606"), Font(kSans, 17),
        QColor(0x44, 0x44, 0x44));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.4));
    p.drawEllipse(QPointF(bar.right() - 62, my), 8, 8);
    p.drawEllipse(QPointF(bar.right() - 62, my - 2.5), 2.6, 2.6);
    p.setBrush(QColor(0x44, 0x44, 0x44));
    p.setPen(Qt::NoPen);
    for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(bar.right() - 27, my + 5.5 * i), 1.6, 1.6);
    p.restore();

    // Both bottoms are last rows inside their rectangles, so their difference is exactly the
    // number of rows below the toolbar.
    QuizPage(p, QRect(win.left(), bar.bottom() + 1, win.width(), win.bottom() - bar.bottom()));
}

// Words filled to a width and justified by widening the gaps from the right, as man(1) does.
QStringList Justify(const QString& text, int width, bool justify = true) {
    // Runs of spaces count as one, so the source text's own spacing has no effect. Widths here are
    // in characters, which fits since the result is shown in a monospaced font.
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    QStringList lines;
    QStringList line;
    int length = 0;
    auto flush = [&](bool last) {
        // Nothing is added for an empty line, so a text without words gives an empty list, not a
        // list with one blank line.
        if (line.isEmpty()) return;
        QString out = line.join(' ');
        // The last line of a paragraph stays ragged, and a line of one word has no gap to widen;
        // without the size test the loop below would have no element to add to.
        if (justify && !last && line.size() > 1) {
            int extra = width - static_cast<int>(out.size());
            QVector<int> gaps(line.size() - 1, 1);
            // Hands out the missing spaces one at a time from the last gap to the first, then
            // starts at the last again. "the cat sat on" is 14 long; for a width of 18 the 4 extra
            // spaces turn the gaps 1, 1, 1 into 2, 2, 3.
            for (int i = static_cast<int>(gaps.size()) - 1; extra > 0; i = i == 0 ? static_cast<int>(gaps.size()) - 1 : i - 1)
                ++gaps[i], --extra;
            out = line[0];
            for (int i = 1; i < line.size(); ++i) out += QString(gaps[i - 1], ' ') + line[i];
        }
        lines << out;
        line.clear();
        length = 0;
    };
    for (const QString& word : words) {
        // length is the line's length with single spaces, and the 1 stands for the space before
        // the new word. A word longer than the width is not split: it gets a line of its own that
        // runs over.
        if (!line.isEmpty() && length + 1 + word.size() > width) flush(false);
        length += (line.isEmpty() ? 0 : 1) + static_cast<int>(word.size());
        line << word;
    }
    flush(true);
    return lines;
}

QStringList ManPage(int columns) {
    struct Part {
        // Measured in characters. Headings need an indent of 0, since Terminal knows them by a
        // capital in the first column.
        int indent;
        const char* text;
        // True wraps and justifies the text to the columns left after the indent; false puts it
        // out as one line, whatever its length.
        bool fill;
    };
    // A blank line has to be a part with fill false: Justify returns no lines for an empty text,
    // so with true the blank would vanish.
    const Part parts[] = {
        {0, "", false},
        {0, "NAME", false},
        {7, "jpegenc - write a baseline JPEG file from a PPM picture", false},
        {0, "", false},
        {0, "SYNOPSIS", false},
        {7, "jpegenc [-q quality] [-s H1,V1,H2,V2,H3,V3] [-c comment]", false},
        {15, "input.ppm output.jpg", false},
        {0, "", false},
        {0, "DESCRIPTION", false},
        {7, "jpegenc reads one binary PPM (P6) picture and writes it as a baseline JPEG file with optimised "
            "Huffman tables, the way the question bank stores every picture it keeps. The output file is never "
            "replaced: when it exists already, jpegenc stops with an error and leaves it untouched.", true},
        {0, "", false},
        {7, "The picture is first copied onto a drawing surface of 24 bits a pixel and sampled from there, so "
            "that the file is byte for byte the one the program itself would have written for the same picture.",
         true},
        {0, "", false},
        {0, "OPTIONS", false},
        {7, "-q quality", false},
        {14, "Scale the quantization tables by quality, from 1 (smallest file, blocky) to 100 (tables of all "
             "ones). The default is 75, which keeps text on flat colours readable while the file stays small. "
             "Above about 95 the file grows quickly for little visible gain.", true},
        {0, "", false},
        {7, "-s H1,V1,H2,V2,H3,V3", false},
        {14, "Sampling factors of the luminance and the two chrominance components. The default 2,2,1,1,1,1 "
             "halves the colour resolution both ways; 1,1,1,1,1,1 keeps it whole, which helps thin coloured "
             "lines and small red text at the cost of a larger file. Give 0 for the second and third pairs "
             "to write a grayscale file.", true},
        {0, "", false},
        {7, "-c comment", false},
        {14, "Store comment in a COM marker after the frame header. The text is written as given; it must be "
             "shorter than 65,534 bytes.", true},
        {0, "", false},
        {0, "EXIT STATUS", false},
        {7, "0 when the file was written; 1 when the input cannot be read, is not a binary PPM of 8 bits a "
            "sample, or the output exists or cannot be created; 2 for a wrong option.", true},
        {0, "", false},
        {0, "EXAMPLES", false},
        {7, "Encode a screenshot at the default quality and compare it with the picture it came from:", true},
        {0, "", false},
        {14, "jpegenc shot.ppm shot.jpg", false},
        {14, "jpegpsnr shot.ppm shot.jpg", false},
        {0, "", false},
        {7, "Keep full colour resolution for a diagram with fine red labels, at a higher quality:", true},
        {0, "", false},
        {14, "jpegenc -q 90 -s 1,1,1,1,1,1 figure.ppm figure.jpg", false},
        {0, "", false},
        {0, "SEE ALSO", false},
        {7, "cjpeg(1), djpeg(1), jpegtran(1), pnmtojpeg(1)", false},
    };
    // The header line spreads over the whole width, as man sets it.
    const QString name = "JPEGENC(1)", middle = "Quizloom tools";
    // The names at both ends take 20 characters and the middle 14, so 80 columns leave 46, split
    // into 23 and 23. When the rest is odd, the right side gets the extra space. Under 34 columns
    // there is nothing to split and the line runs over.
    const int gap = columns - 2 * static_cast<int>(name.size()) - static_cast<int>(middle.size());
    QStringList lines{name + QString(gap / 2, ' ') + middle + QString(gap - gap / 2, ' ') + name};
    for (const Part& part : parts) {
        const QString pad(part.indent, ' ');
        if (!part.fill) {
            lines << pad + QString::fromUtf8(part.text);
            continue;
        }
        // Wrapping to the columns less the indent makes the padded lines end at the same right
        // edge whatever their indent.
        for (const QString& l : Justify(QString::fromUtf8(part.text), columns - part.indent)) lines << pad + l;
    }
    return lines;
}

// The text area of a terminal of the given window, in character cells.
QSize TerminalCells(const QRect& win, int px) {
    // px must be the size the text is later drawn with, since the cell comes from that font's
    // metrics.
    const QFontMetrics fm(Font(kMono, px));
    // 12 is the frame's 2 px plus 5 px of margin on each side; 26 is the frame's 20 px plus 4
    // above the text and 2 below. Part cells are dropped: with cells 8 px wide, a 660 px window
    // has 648 / 8 = 81 columns.
    return QSize((win.width() - 12) / fm.horizontalAdvance('m'), (win.height() - 26) / fm.height());
}

// A terminal window showing lines; when they do not fit, the last ones, as after scrolling.
// A status line, when given, sits in reverse video at the bottom (a pager's prompt).
void Terminal(QPainter& p, const QRect& win, const QString& title, QStringList lines, const QColor& back,
              const QColor& ink, int px, bool cursor, const QString& status = {}) {
    const QRect body = XFrame(p, win, title);
    p.fillRect(body, back);
    p.save();
    p.setClipRect(body.adjusted(2, 2, -2, -2));
    const QFont mono = Font(kMono, px);
    const QFontMetrics fm(mono);
    const int lineH = fm.height();
    // The status line uses up one of the rows.
    const int rows = TerminalCells(win, px).height() - (status.isEmpty() ? 0 : 1);
    if (lines.size() > rows && status.isEmpty()) lines = lines.mid(lines.size() - rows);
    if (lines.size() > rows) lines = lines.mid(0, rows);
    int y = body.top() + 4 + fm.ascent();
    for (const QString& line : lines) {
        // Section headings of a man page are bold.
        const bool heading = !line.isEmpty() && line[0].isUpper() && line == line.toUpper() && !line.contains('(');
        Say(p, body.left() + 5, y, line, Font(kMono, px, heading), ink);
        y += lineH;
    }
    // After the loop y is one line below the last baseline, so this steps back to the top of the
    // last line. It needs at least one line in the list.
    if (cursor) p.fillRect(body.left() + 5 + fm.horizontalAdvance(lines.back()), y - lineH - fm.ascent(),
                           fm.horizontalAdvance('m'), lineH, ink);
    if (!status.isEmpty()) {
        // The status goes in the row right after the last line drawn, which is the window's lowest
        // row when the text fills the others. The bar is as wide as its text, not as the window.
        const QRect bar(body.left() + 5, y - fm.ascent(), fm.horizontalAdvance(status), lineH);
        p.fillRect(bar, ink);
        Say(p, bar.left(), y, status, mono, back);
    }
    p.restore();
}

QStringList Listing() {
    struct File {
        const char* size;
        const char* date;
        const char* name;
    };
    const File files[] = {
        {"340712", "Jan 22  2023", "DejaVuSansMono.ttf"},   {"331536", "Jan 22  2023", "DejaVuSansMono-Bold.ttf"},
        {"741536", "Jan 22  2023", "DejaVuSans.ttf"},       {"705684", "Jan 22  2023", "DejaVuSans-Bold.ttf"},
        {"380132", "Jan 22  2023", "DejaVuSerif.ttf"},      {"356088", "Jan 22  2023", "DejaVuSerif-Bold.ttf"},
        {"410712", "Feb  3  2023", "LiberationSans-Regular.ttf"}, {"412096", "Feb  3  2023", "LiberationSans-Italic.ttf"},
        {"627952", "Mar 14  2022", "Carlito-Regular.ttf"},  {"635128", "Mar 14  2022", "Carlito-Bold.ttf"},
    };
    // With the ten files and the lines after them this makes 17 lines. In a window with fewer rows
    // the first ones scroll out of sight, this command among them.
    QStringList lines{"teacher@lab-07:~$ ls -l /usr/share/fonts/truetype/*/ | head -12", "total 5824"};
    // The field width of 6 aligns the sizes on the right, as ls does; a size of five digits would
    // get a space in front.
    for (const File& f : files)
        lines << QString("-rw-r--r-- 1 root root %1 %2 %3").arg(f.size, 6).arg(f.date).arg(f.name);
    // The last of these lines ends in a space, so the cursor block stands one cell clear of the
    // prompt.
    lines << "teacher@lab-07:~$ df -h / /home"
          << "Filesystem      Size  Used Avail Use% Mounted on"
          << "/dev/nvme0n1p2  234G   61G  161G  28% /"
          << "/dev/nvme0n1p4  688G  402G  251G  62% /home"
          << "teacher@lab-07:~$ ";
    return lines;
}

void Calculator(QPainter& p, const QRect& win) {
    const QRect body = XFrame(p, win, "xcalc");
    p.fillRect(body, QColor(0xee, 0xee, 0xee));
    const QRect display(body.left() + 8, body.top() + 8, body.width() - 16, 34);
    p.fillRect(display, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(display.adjusted(0, 0, -1, -1));
    p.setFont(Font(kMono, 20));
    p.drawText(display.adjusted(4, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, "13.");
    const char* const keys[8][5] = {
        {"1/x", "x\u00b2", "\u221a", "CE/C", "AC"}, {"INV", "sin", "cos", "tan", "DRG"},
        {"e", "EE", "log", "ln", "y^x"},            {"\u03c0", "x!", "(", ")", "base"},
        {"STO", "7", "8", "9", "\u00f7"},           {"RCL", "4", "5", "6", "\u00d7"},
        {"SUM", "1", "2", "3", "\u2212"},           {"EXC", "0", ".", "+/-", "="},
    };
    // Whole-number division: the desktop's calculator has a body 244 px wide, so cw is 228 / 5 =
    // 45, the keys are 41 wide and 3 px are left over at the right.
    const int top = display.bottom() + 8, cw = (body.width() - 16) / 5, ch = 23;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 5; ++c) {
            const QRect key(body.left() + 8 + c * cw, top + r * ch, cw - 4, ch - 4);
            p.fillRect(key, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(key.adjusted(0, 0, -1, -1));
            p.setFont(Font(kSans, 13));
            p.drawText(key, Qt::AlignCenter, QString::fromUtf8(keys[r][c]));
        }
}

void Clock(QPainter& p, const QRect& win, int hour, int minute, int second) {
    const QRect body = XFrame(p, win, "xclock");
    p.fillRect(body, Qt::white);
    const QPointF c = QRectF(body).center();
    // The smaller side decides, so the dial stays round in a window that is not square. A body of
    // 158 x 164 gives 79 - 6 = 73.
    const double r = std::min(body.width(), body.height()) / 2.0 - 6;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        const double a = i * M_PI / 30;
        const double inner = i % 5 == 0 ? r - 8 : r - 3;
        // Angles run clockwise from twelve, and y grows downwards, hence the minus. Mark 15 is a
        // quarter turn and gives (1, 0), three o'clock.
        const QPointF d(std::sin(a), -std::cos(a));
        p.setPen(QPen(Qt::black, i % 5 == 0 ? 2.2 : 1.0));
        p.drawLine(c + d * inner, c + d * r);
    }
    // turns is a part of a full circle. The hand is a triangle with its tip at length and its base
    // 1.5 widths behind the centre; n, at right angles to d, spreads the base by one width to each
    // side.
    auto hand = [&](double turns, double length, double width) {
        const double a = turns * 2 * M_PI;
        const QPointF d(std::sin(a), -std::cos(a)), n(-d.y(), d.x());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawPolygon(QPolygonF{c - d * (width * 1.5) + n * width, c + d * length, c - d * (width * 1.5) - n * width});
    };
    // The minutes move the hour hand on between the hours: 10:42 gives 10.7 / 12 of a turn, about
    // 321 degrees. The remainder by 12 lets an hour in 24-hour form work as well.
    hand((hour % 12 + minute / 60.0) / 12.0, r * 0.55, 4.5);
    hand((minute + second / 60.0) / 60.0, r * 0.85, 3.5);
    const double a = second / 60.0 * 2 * M_PI;
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0));
    p.drawLine(c, c + QPointF(std::sin(a), -std::cos(a)) * (r * 0.9));
    p.restore();
}

QImage DesktopScreenshot() {
    QImage img(1920, 1080, QImage::Format_RGB32);
    // The windows leave gaps between them, and a new image's pixels are undefined, so the
    // background has to be painted first.
    img.fill(QColor(0x2e, 0x5f, 0x92));
    QPainter p(&img);
    // Back to front: the calculator lies partly under the man page.
    Calculator(p, QRect(1452, 772, 246, 262));
    Browser(p, QRect(32, 21, 1146, 758));
    // Its last row is 805 and the calculator starts at row 772, so the man page hides the
    // calculator's top 34 rows, title bar included.
    const QRect man(1201, 30, 660, 776);
    // The page is wrapped for this very window and the same font size of 13 that Terminal gets; a
    // different size in one place would cut lines off or leave a wide margin. One column is kept
    // free at the right.
    Terminal(p, man, "man jpegenc", ManPage(TerminalCells(man, 13).width() - 1), QColor(0x1e, 0x1e, 0x1e),
             QColor(0xd4, 0xd4, 0xd4), 13, false, " Manual page jpegenc(1) line 1 (press h for help or q to quit)");
    Terminal(p, QRect(40, 818, 806, 258), "bash", Listing(), Qt::white, Qt::black, 13, true);
    // The clock's 10:42 matches the "Answer saved 10:42" on the quiz page.
    Clock(p, QRect(1722, 862, 160, 184), 10, 42, 17);
    return img;
}

bool Save(const QImage& img, const QString& path) {
    // QSaveFile writes to a temporary file and puts it in place at commit. On an early return the
    // temporary file is dropped and a picture already at the path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The writer is given a device and not a file name, so it has no suffix to tell the format
    // from and must be told.
    QImageWriter writer(&file, "png");
    if (!writer.write(img)) return false;
    // commit also reports write errors that came up earlier, so its result decides whether the
    // picture was saved.
    return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkscreens OUTPUT_FOLDER\n");
        // 2 stands for a wrong call and 1 for a failure during the work, so a build script can
        // tell them apart.
        return 2;
    }
    // Has to be set before the application object is made, which loads the platform plugin. The
    // offscreen one needs no display, so the program runs on a build machine without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Font lookup and text drawing need this object, so it is created before either and lives to
    // the end of main.
    QGuiApplication app(argc, argv);
    const QStringList families = QFontDatabase::families();
    for (const char* family : {kSans, kMono, kSerif, kArial, kCalibri})
        if (!families.contains(family)) {
            std::fprintf(stderr, "mkscreens: the font %s is missing (scripts/deps.sh --test installs it)\n", family);
            return 1;
        }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // the program can be run again on the same folder.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "mkscreens: cannot make %s\n", argv[1]);
        return 1;
    }
    // If the first picture cannot be saved, the second is not drawn. If the second fails, the
    // first stays in the folder, and the exit code of 1 is what tells the build that the set is
    // incomplete.
    if (!Save(QuestionScreenshot(), out + "/question-833x569.png") ||
        !Save(DesktopScreenshot(), out + "/desktop-1920x1080.png")) {
        std::fprintf(stderr, "mkscreens: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
