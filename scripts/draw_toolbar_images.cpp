// Draws the toolbar strips and the About picture into res/:
//   res/toolbar_standard.png    192 x 32: New, Load QDO, Save QDO, Screenshot,
//                               Object information, About
//   res/toolbar_operations.png  320 x 32: Import QDL, Texture library, Lighting,
//                               Vertex shader, Generate sphere, Generate quad,
//                               Clone last mesh, Displace, Texture mapping,
//                               Recalculate normals
//   res/about.png               128 x 128
// All three are 24-bit; in the strips pure red (255, 0, 0) is the transparent
// colour. The PNGs are committed; run this only to redraw them (one command
// line each):
//   g++ -std=c++20 -fPIC scripts/draw_toolbar_images.cpp
//       $(pkg-config --cflags --libs Qt6Gui) -o build/draw_toolbar_images
//   QT_QPA_PLATFORM=offscreen build/draw_toolbar_images res

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each picture is drawn in a 32-unit square at 4x and reduced, which
// antialiases its inner edges. Its outline is then cut at half coverage, so
// that no blend with the mask colour ever reaches the strip.
constexpr int kButton = 32;
constexpr int kOversample = 4;

const QColor kInk(40, 40, 46);
const QColor kPaper(250, 250, 247);
const QColor kPaperShade(214, 214, 208);
const QColor kBlue(52, 112, 196);
const QColor kLightBlue(150, 196, 240);
const QColor kGreen(46, 150, 72);
const QColor kYellow(246, 196, 64);
const QColor kOrange(236, 128, 40);

// The width is in button units and scales with the painter: 1.0 is 4 pixels on the enlarged
// picture and about one on the finished button.
QPen inkPen(double width = 1.0) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline cuts off the upper right corner, and the shaded triangle is painted second so that
// it lies over the paper along that cut. In drawNew the page spans x 8 to 26 from y 3 with fold 6:
// the cut runs from (20, 3) to (26, 9) and the triangle's third point is (20, 9). fold must stay
// below the page's width and height.
void drawPage(QPainter& p, QRectF page, double fold) {
    QPainterPath sheet;
    sheet.moveTo(page.left(), page.top());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.right(), page.bottom());
    sheet.lineTo(page.left(), page.bottom());
    sheet.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(kPaper);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    p.setBrush(kPaperShade);
    p.drawPath(corner);
}

// An arrow from `from` to `to` with a filled head.
void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width,
               double head) {
    // u points along the arrow and n across it, so one outline serves every direction. The two
    // ends must differ, because u divides by their distance, and head must be shorter than that
    // distance or its base falls behind the start. From (1.5, 20.5) to (12.5, 20.5) with width 3.6
    // and head 5, the base is at x 7.5, the shaft covers y 18.7 to 22.3 and the head y 16 to 25.
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPointF base = to - u * head;
    QPainterPath shape;
    shape.moveTo(from + n * (width / 2));
    shape.lineTo(base + n * (width / 2));
    shape.lineTo(base + n * head * 0.9);
    shape.lineTo(to);
    shape.lineTo(base - n * head * 0.9);
    shape.lineTo(base - n * (width / 2));
    shape.lineTo(from - n * (width / 2));
    shape.closeSubpath();
    p.setPen(inkPen(0.8));
    p.setBrush(colour);
    p.drawPath(shape);
}

void drawShadedBall(QPainter& p, QPointF centre, double radius, const QColor& light,
                    const QColor& dark) {
    // The gradient starts up and to the left of the centre, which puts the highlight there. The
    // far rim is about 1.6 radii from that point, past the gradient's 1.45, so the lower right
    // edge gets the plain dark colour.
    QRadialGradient shade(centre + QPointF(-radius * 0.4, -radius * 0.45), radius * 1.45);
    shade.setColorAt(0.0, QColor(255, 255, 255));
    shade.setColorAt(0.25, light);
    shade.setColorAt(1.0, dark);
    p.setPen(inkPen());
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
}

void drawText(QPainter& p, QRectF box, const QString& text, double size, const QColor& colour) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Pixel sizes are whole numbers, so the text is laid out at four times its size while the
    // painter is scaled down by four. A size of 9.5 becomes exactly 38 pixels, where unscaled it
    // would be truncated to 9. The box is multiplied by the same factor to stay in place.
    font.setPixelSize(static_cast<int>(size * kOversample));
    p.save();
    p.scale(1.0 / kOversample, 1.0 / kOversample);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(box.topLeft() * kOversample, box.size() * kOversample), Qt::AlignCenter,
               text);
    // Brings back the caller's scale, font and pen; drawVertexShader goes on drawing in button
    // units after its text.
    p.restore();
}

void drawNew(QPainter& p) {
    drawPage(p, QRectF(8, 3, 18, 26), 6);
    // A sparkle: a new, empty object.
    QPainterPath star;
    const QPointF c(9, 9);
    // Eight points, 45 degrees apart, alternate between radius 7 and 2.4, which gives four long
    // tips on the axes and notches on the diagonals. Point 0 is (16, 9) and point 1 about (10.7,
    // 10.7). Point 0 has to open the path with moveTo, or the outline would begin at the origin.
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        const double r = i % 2 == 0 ? 7.0 : 2.4;
        const QPointF point = c + QPointF(std::cos(angle), std::sin(angle)) * r;
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(inkPen(0.8));
    p.setBrush(kYellow);
    p.drawPath(star);
}

void drawFolderBack(QPainter& p) {
    QPainterPath back;
    // Coordinates ending in .5 keep thin outlines sharp: a one-unit pen centred on x 2.5 covers 2
    // to 3, exactly one pixel column of the finished button.
    back.moveTo(2.5, 27.5);
    back.lineTo(2.5, 8.5);
    back.lineTo(10, 8.5);
    back.lineTo(12.5, 11);
    back.lineTo(24.5, 11);
    back.lineTo(24.5, 27.5);
    back.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(kYellow.darker(125));
    p.drawPath(back);
}

void drawLoad(QPainter& p) {
    // Back, page and front must be painted in this order for the sheet to stand inside the folder.
    // The page reaches from y 5 to 21, and the front, starting at 15.5, hides nearly everything of
    // it below that height.
    drawFolderBack(p);
    drawPage(p, QRectF(6, 5, 14, 16), 4);
    QPainterPath front;
    front.moveTo(2.5, 27.5);
    front.lineTo(6.5, 15.5);
    front.lineTo(29.5, 15.5);
    front.lineTo(24.5, 27.5);
    front.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(kYellow);
    p.drawPath(front);
    drawArrow(p, QPointF(21, 12), QPointF(28.5, 2.5), kGreen, 3.2, 4.5);
}

void drawSave(QPainter& p) {
    QPainterPath disk;
    disk.addRoundedRect(QRectF(4.5, 4.5, 23, 23), 2, 2);
    p.setPen(inkPen());
    p.setBrush(kBlue);
    p.drawPath(disk);
    p.setBrush(QColor(200, 204, 212));
    p.drawRect(QRectF(9.5, 4.5, 13, 8));
    p.setBrush(kInk);
    // The slot is filled without an outline, since a one-unit pen would grow it from 3 by 5 to 4
    // by 6. The pen has to be set again for the label that follows.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(17, 6, 3, 5));
    p.setPen(inkPen());
    p.setBrush(kPaper);
    p.drawRect(QRectF(8.5, 16.5, 15, 11));
    p.setPen(QPen(kLightBlue, 1.0));
    p.drawLine(QPointF(11, 20), QPointF(21, 20));
    p.drawLine(QPointF(11, 23.5), QPointF(21, 23.5));
}

void drawScreenshot(QPainter& p) {
    p.setPen(inkPen());
    p.setBrush(QColor(88, 92, 104));
    // Painted before the body, whose top edge at y 9.5 then covers the lower end of this box,
    // which reaches to 10.5.
    p.drawRect(QRectF(10.5, 6.5, 8, 4));
    QPainterPath body;
    body.addRoundedRect(QRectF(2.5, 9.5, 27, 18), 3, 3);
    p.setBrush(QColor(120, 126, 140));
    p.drawPath(body);
    p.setBrush(kYellow);
    p.drawRect(QRectF(23.5, 12, 3.5, 2.5));
    p.setBrush(QColor(60, 62, 70));
    p.drawEllipse(QPointF(15, 18.5), 7, 7);
    // The glare sits 2 units up and left of the lens centre. The opposite rim is about 7.3 units
    // from it, beyond the gradient's radius of 6, and so takes the solid dark blue.
    QRadialGradient glass(QPointF(13, 16.5), 6);
    glass.setColorAt(0, QColor(220, 240, 255));
    glass.setColorAt(1, kBlue.darker(140));
    p.setBrush(glass);
    p.drawEllipse(QPointF(15, 18.5), 4.5, 4.5);
}

void drawCircleBadge(QPainter& p, const QColor& fill) {
    QRadialGradient shade(QPointF(12, 10), 18);
    shade.setColorAt(0, fill.lighter(140));
    shade.setColorAt(1, fill.darker(115));
    p.setPen(inkPen());
    p.setBrush(shade);
    // With half the pen's width added, the disc reaches radius 14 and spans 2 to 30, leaving a
    // margin of 2 units in the button.
    p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
}

void drawObjectInfo(QPainter& p) {
    drawCircleBadge(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
    // One outline, traced clockwise from the upper left: the stem is x 14 to 18, with a serif
    // reaching left to 12 at the top and a foot from 12 to 20. It uses the white brush and the
    // absent pen set for the dot above.
    QPainterPath stem;
    stem.moveTo(12, 14);
    stem.lineTo(18, 14);
    stem.lineTo(18, 23);
    stem.lineTo(20, 23);
    stem.lineTo(20, 25.5);
    stem.lineTo(12, 25.5);
    stem.lineTo(12, 23);
    stem.lineTo(14, 23);
    stem.lineTo(14, 16.5);
    stem.lineTo(12, 16.5);
    stem.closeSubpath();
    p.drawPath(stem);
}

void drawAbout(QPainter& p) {
    drawCircleBadge(p, kYellow);
    drawText(p, QRectF(2, 2, 28, 28), QStringLiteral("?"), 21, kInk);
}

// A texture swatch: diagonal bands of two colours.
void drawSwatch(QPainter& p, QRectF box, const QColor& a, const QColor& b) {
    // The gradient line covers a third of the diagonal and then reflects, so the colours run a, b,
    // a, b from corner to corner. For a 12-unit box at (2.5, 2.5) it ends at (6.5, 6.5). Without
    // the reflecting spread the remaining two thirds would be plain b.
    QLinearGradient bands(box.topLeft(),
                          box.topLeft() + QPointF(box.width() / 3, box.height() / 3));
    bands.setSpread(QGradient::ReflectSpread);
    bands.setColorAt(0, a);
    bands.setColorAt(1, b);
    p.setPen(inkPen());
    p.setBrush(bands);
    p.drawRect(box);
}

void drawChecker(QPainter& p, QRectF box, int cells, const QColor& a, const QColor& b) {
    // The cell size comes from the width alone and serves both directions, so the box has to be
    // square for the cells to fill it: 16 units in 4 cells give cells of 4.
    const double step = box.width() / cells;
    p.setPen(Qt::NoPen);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            p.setBrush((x + y) % 2 == 0 ? a : b);
            p.drawRect(QRectF(box.left() + x * step, box.top() + y * step, step, step));
        }
    }
    p.setPen(inkPen());
    // The frame is drawn last so that the cells don't cover its inner half, and without a brush,
    // since the last cell's colour would otherwise fill the whole box.
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

void drawImportLibrary(QPainter& p) {
    drawSwatch(p, QRectF(14.5, 3.5, 14, 14), kOrange, kYellow);
    drawChecker(p, QRectF(10.5, 12.5, 16, 16), 4, kPaper, kBlue);
    // Painted last, so that its tip at x 12.5 lies 2 units over the checker, whose left edge is at
    // 10.5.
    drawArrow(p, QPointF(1.5, 20.5), QPointF(12.5, 20.5), kGreen, 3.6, 5);
}

void drawTextureViewer(QPainter& p) {
    drawSwatch(p, QRectF(2.5, 2.5, 12, 12), kOrange, kYellow);
    drawChecker(p, QRectF(15.5, 2.5, 12, 12), 3, kPaper, kBlue);
    drawSwatch(p, QRectF(2.5, 15.5, 12, 12), kGreen, QColor(170, 220, 120));
    drawSwatch(p, QRectF(15.5, 15.5, 12, 12), QColor(120, 70, 160), kLightBlue);
    // The handle goes first because its round end reaches inside the lens, a circle of radius 6
    // around (19, 19), and the lens painted afterwards hides it.
    p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 23), QPointF(29, 29));
    p.setPen(inkPen(1.4));
    p.setBrush(QColor(222, 238, 252));
    p.drawEllipse(QPointF(19, 19), 6, 6);
}

void drawLighting(QPainter& p) {
    p.setPen(QPen(kOrange, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        // Angles run from pi to two pi in steps of 30 degrees. As y grows downwards, that is the
        // half circle above the bulb: ray 0 points left, from (5.5, 12) to (2, 12), and ray 3
        // points straight up.
        const double angle = M_PI * (1.0 + i / 6.0);
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(QPointF(16, 12) + dir * 10.5, QPointF(16, 12) + dir * 14);
    }
    QRadialGradient glow(QPointF(14, 9), 10);
    glow.setColorAt(0, QColor(255, 255, 230));
    glow.setColorAt(1, kYellow);
    QPainterPath bulb;
    bulb.moveTo(12.5, 21);
    bulb.cubicTo(12.5, 17, 7.5, 16, 7.5, 11.5);
    // arcTo counts in degrees, anticlockwise, so starting at 180 and sweeping -180 goes over the
    // top from left to right. The box's middle is at y 11.5, so the arc begins at (7.5, 11.5),
    // where the first curve ends, and finishes at (24.5, 11.5), where the next begins.
    bulb.arcTo(QRectF(7.5, 3, 17, 17), 180, -180);
    bulb.cubicTo(24.5, 16, 19.5, 17, 19.5, 21);
    bulb.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(glow);
    p.drawPath(bulb);
    p.setBrush(QColor(170, 172, 180));
    p.drawRect(QRectF(12.5, 21.5, 7, 5));
    p.drawLine(QPointF(12.5, 24), QPointF(19.5, 24));
    p.setBrush(kInk);
    p.drawRect(QRectF(14, 27, 4, 2));
}

void drawVertexShader(QPainter& p) {
    drawPage(p, QRectF(4.5, 2.5, 19, 26), 5);
    drawText(p, QRectF(4.5, 6, 19, 12), QStringLiteral("VS"), 9.5, kBlue);
    p.setPen(QPen(kPaperShade.darker(130), 1.0));
    p.drawLine(QPointF(8, 21), QPointF(18, 21));
    p.drawLine(QPointF(8, 24.5), QPointF(15, 24.5));
    // Pencil
    p.save();
    // The pencil is described upright around its own origin, then turned and moved into place.
    // Translating before rotating makes (23, 22) the pivot; the other order would swing that point
    // around the picture's corner. The tip at (0, 7.5) lands near (17.7, 27.3), the lower left
    // end.
    p.translate(23, 22);
    p.rotate(45);
    p.setPen(inkPen(0.8));
    p.setBrush(kYellow);
    p.drawRect(QRectF(-2.2, -9, 4.4, 12));
    p.setBrush(QColor(240, 200, 160));
    QPainterPath tip;
    tip.moveTo(-2.2, 3);
    tip.lineTo(2.2, 3);
    tip.lineTo(0, 7.5);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(QColor(236, 120, 140));
    p.drawRect(QRectF(-2.2, -11.5, 4.4, 2.5));
    p.restore();
}

void drawSphere(QPainter& p) {
    drawShadedBall(p, QPointF(16, 16), 13, kLightBlue, kBlue.darker(150));
    // Latitude and longitude lines: a generated mesh.
    p.setPen(QPen(QColor(20, 50, 110), 0.7));
    // The ball's gradient brush is still set at this point and would fill the ellipses, hiding the
    // shading under them.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 13, 4.5);
    p.drawEllipse(QPointF(16, 16), 5, 13);
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
}

void drawQuad(QPainter& p) {
    const QPointF nearLeft(2, 26), nearRight(30, 26), farRight(24, 7), farLeft(8, 7);
    QPainterPath plane;
    plane.moveTo(nearLeft);
    plane.lineTo(nearRight);
    plane.lineTo(farRight);
    plane.lineTo(farLeft);
    plane.closeSubpath();
    QLinearGradient shade(QPointF(16, 7), QPointF(16, 26));
    shade.setColorAt(0, QColor(170, 220, 160));
    shade.setColorAt(1, kGreen);
    p.setPen(inkPen());
    p.setBrush(shade);
    p.drawPath(plane);
    p.setPen(QPen(QColor(20, 80, 40), 0.7));
    for (int i = 1; i < 4; ++i) {
        // Columns join equal fractions of the near and far edges, so they lean together: at t =
        // 0.25 the line runs from (9, 26) to (12, 7).
        const double t = i / 4.0;
        p.drawLine(nearLeft + (nearRight - nearLeft) * t, farLeft + (farRight - farLeft) * t);
        // Rows get closer with distance.
        const double s = 1.0 - std::pow(1.0 - t, 1.4);
        // For t of 0.25, 0.5 and 0.75, s is about 0.33, 0.62 and 0.86, which puts the rows near y
        // 19.7, 14.2 and 9.7.
        p.drawLine(nearLeft + (farLeft - nearLeft) * s, nearRight + (farRight - nearRight) * s);
    }
}

void drawClone(QPainter& p) {
    drawShadedBall(p, QPointF(11.5, 11.5), 9, QColor(200, 220, 240), QColor(110, 130, 160));
    // The centres are about 12.7 units apart and the radii add up to 18, so the balls overlap; the
    // blue one is painted second to stand in front of the grey one.
    drawShadedBall(p, QPointF(20.5, 20.5), 9, kLightBlue, kBlue.darker(150));
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 2.5), QPointF(26, 9.5));
    p.drawLine(QPointF(22.5, 6), QPointF(29.5, 6));
}

void drawDisplace(QPainter& p) {
    QPainterPath ground;
    ground.moveTo(2.5, 29.5);
    for (int i = 0; i <= 27; ++i) {
        const double x = 2.5 + i;
        // A bell-shaped hill around x 16 plus a small ripple, both subtracted because a smaller y
        // is higher up. At i = 13, x is 15.5 and y about 15.1, close to where the middle arrow
        // starts.
        const double y =
            22 - 5.5 * std::exp(-std::pow((x - 16) / 4.5, 2)) - 1.5 * std::sin(x * 0.9);
        ground.lineTo(x, y);
    }
    ground.lineTo(29.5, 29.5);
    ground.closeSubpath();
    QLinearGradient shade(QPointF(16, 14), QPointF(16, 29));
    shade.setColorAt(0, QColor(200, 160, 110));
    shade.setColorAt(1, QColor(120, 84, 50));
    p.setPen(inkPen());
    p.setBrush(shade);
    p.drawPath(ground);
    drawArrow(p, QPointF(16, 15), QPointF(16, 2), kBlue, 3.2, 5);
    drawArrow(p, QPointF(6.5, 19), QPointF(6.5, 11), kBlue, 2.4, 3.6);
    drawArrow(p, QPointF(25.5, 19), QPointF(25.5, 11), kBlue, 2.4, 3.6);
}

void drawTextureMapping(QPainter& p) {
    const QPointF centre(16, 16);
    const double radius = 13;
    QPainterPath ball;
    ball.addEllipse(centre, radius, radius);
    p.save();
    // The cells are plain rectangles whose corners stick out past the circle; the clip trims them,
    // and the shading square below, to the ball.
    p.setClipPath(ball);
    // A checker wrapped round the ball: columns narrow towards its rim.
    const int columns = 6, rows = 6;
    for (int c = 0; c < columns; ++c) {
        // Column edges follow the cosine of equal angle steps. With radius 13 they fall at x 3,
        // 4.7, 9.5 and 16, so the widths grow from 1.7 to 6.5 towards the middle and shrink again
        // beyond it. Rows use the same rule.
        const double x0 = centre.x() - radius * std::cos(M_PI * c / columns);
        const double x1 = centre.x() - radius * std::cos(M_PI * (c + 1) / columns);
        for (int r = 0; r < rows; ++r) {
            const double y0 = centre.y() - radius * std::cos(M_PI * r / rows);
            const double y1 = centre.y() - radius * std::cos(M_PI * (r + 1) / rows);
            p.setPen(Qt::NoPen);
            p.setBrush((c + r) % 2 == 0 ? kOrange : kPaper);
            p.drawRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
        }
    }
    // A translucent layer over the checker: a white glare at the upper left fades to nothing
    // halfway out, then darkens towards the far rim, leaving the pattern visible.
    QRadialGradient shade(centre + QPointF(-5, -6), radius * 1.5);
    shade.setColorAt(0, QColor(255, 255, 255, 90));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 140));
    p.setBrush(shade);
    p.drawRect(QRectF(0, 0, 32, 32));
    // Drops the clip before the outline is drawn, since it would cut away the outer half of the
    // pen's width.
    p.restore();
    p.setPen(inkPen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(ball);
}

void drawNormals(QPainter& p) {
    // A curved surface with arrows standing perpendicular on it.
    const QPointF centre(16, 40);
    // The circle's centre lies below the picture, so what shows is a shallow arc with its top at
    // (16, 16).
    const double radius = 24;
    QPainterPath surface;
    surface.moveTo(1.5, 29.5);
    for (int i = 0; i <= 20; ++i) {
        // Sweeps 1.28 pi to 1.72 pi, evenly to both sides of 1.5 pi, which is straight up here; i
        // = 10 gives the top of the arc.
        const double angle = M_PI * (1.28 + 0.44 * i / 20.0);
        surface.lineTo(centre + QPointF(std::cos(angle), std::sin(angle)) * radius);
    }
    surface.lineTo(30.5, 29.5);
    surface.closeSubpath();
    QLinearGradient shade(QPointF(16, 14), QPointF(16, 30));
    shade.setColorAt(0, QColor(190, 194, 204));
    shade.setColorAt(1, QColor(110, 114, 128));
    p.setPen(inkPen());
    p.setBrush(shade);
    p.drawPath(surface);
    for (double angle : {M_PI * 1.37, M_PI * 1.5, M_PI * 1.63}) {
        // The foot is on the circle and the arrow continues along the same radius, which makes it
        // perpendicular to the surface. The middle one runs from (16, 16) to (16, 5.5). A changed
        // centre or radius moves surface and arrows together.
        const QPointF dir(std::cos(angle), std::sin(angle));
        const QPointF foot = centre + dir * radius;
        drawArrow(p, foot, foot + dir * 10.5, kGreen, 2.6, 4.2);
    }
}

// Reduces the 4x picture and writes it into the strip, with pixels of less
// than half coverage as the mask colour and no drawn pixel equal to it.
void placeButton(QImage& strip, int index, const QImage& big) {
    // Smooth scaling averages the enlarged pixels, so alpha becomes the share of a button pixel
    // that is covered. The result is wanted with colours not multiplied by alpha: an edge pixel of
    // alpha 128 is stored opaque below, and premultiplied values would make it half as bright.
    const QImage small =
        big.scaled(kButton, kButton, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kButton; ++y) {
        for (int x = 0; x < kButton; ++x) {
            const QRgb pixel = small.pixel(x, y);
            QRgb out = qRgb(255, 0, 0);
            // Alpha 127 leaves the mask colour and 128 gives an opaque pixel; nothing in between
            // is stored, as the strip has no alpha.
            if (qAlpha(pixel) >= 128) {
                out = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                if (out == qRgb(255, 0, 0)) out = qRgb(254, 0, 0);
            }
            strip.setPixel(index * kButton + x, y, out);
        }
    }
}

bool writeStrip(const QString& path, const std::vector<std::function<void(QPainter&)>>& pictures) {
    // The strip isn't filled first: its width is exactly one square per picture, and placeButton
    // writes all pixels of its square. A picture's position in the list is thus its position in
    // the strip.
    QImage strip(kButton * static_cast<int>(pictures.size()), kButton, QImage::Format_RGB888);
    for (size_t i = 0; i < pictures.size(); ++i) {
        QImage big(kButton * kOversample, kButton * kOversample,
                   QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without this fill, leftovers outside the drawing
        // would count as coverage in placeButton.
        big.fill(Qt::transparent);
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kOversample, kOversample);
        pictures[i](painter);
        // Drawing has to be finished before the image is converted and read.
        painter.end();
        placeButton(strip, static_cast<int>(i), big.convertToFormat(QImage::Format_ARGB32));
    }
    return strip.save(path, "PNG");
}

bool writeAbout(const QString& path) {
    constexpr int kSize = 128;
    QImage about(kSize, kSize, QImage::Format_RGB888);
    QPainter p(&about);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, kSize));
    sky.setColorAt(0, QColor(24, 30, 54));
    sky.setColorAt(1, QColor(70, 84, 130));
    p.fillRect(about.rect(), sky);
    // A floor grid in perspective.
    p.setPen(QPen(QColor(120, 170, 230, 110), 1.0));
    // Lines are 6 units apart at y 84 and 26 apart at the bottom edge, so they aim at one
    // vanishing point near (64, 71), which the cube painted later hides. The cross lines below
    // support the same depth, with gaps growing from 4 to 11 towards the viewer.
    for (int i = -6; i <= 6; ++i) p.drawLine(QPointF(64 + i * 6, 84), QPointF(64 + i * 26, 128));
    for (double y : {86.0, 90.0, 96.0, 104.0, 115.0}) p.drawLine(QPointF(0, y), QPointF(kSize, y));
    // A superellipsoid-like rounded cube, shaded from the upper left.
    QPainterPath body;
    body.addRoundedRect(QRectF(34, 22, 60, 60), 22, 22);
    QRadialGradient shade(QPointF(50, 38), 70);
    shade.setColorAt(0, QColor(255, 250, 236));
    shade.setColorAt(0.3, QColor(246, 176, 72));
    shade.setColorAt(1, QColor(120, 50, 20));
    p.setPen(QPen(QColor(30, 20, 10), 1.5));
    p.setBrush(shade);
    p.drawPath(body);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(QColor(236, 240, 255));
    p.drawText(QRectF(0, 96, kSize, 28), Qt::AlignCenter, QStringLiteral("Vorpel"));
    p.end();
    return about.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts and text can be used, so it must exist before
    // the first picture is drawn.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
    // The && chain stops at the first file that can't be saved: later ones aren't drawn, earlier
    // ones stay written, and the exit code is 1. The order of the functions sets the order of the
    // buttons.
    const bool ok =
        writeStrip(dir + QStringLiteral("/toolbar_standard.png"),
                   {drawNew, drawLoad, drawSave, drawScreenshot, drawObjectInfo, drawAbout}) &&
        writeStrip(
            dir + QStringLiteral("/toolbar_operations.png"),
            {drawImportLibrary, drawTextureViewer, drawLighting, drawVertexShader, drawSphere,
             drawQuad, drawClone, drawDisplace, drawTextureMapping, drawNormals}) &&
        writeAbout(dir + QStringLiteral("/about.png"));
    if (!ok) std::fprintf(stderr, "draw_toolbar_images: cannot write into %s\n", qPrintable(dir));
    return ok ? 0 : 1;
}
