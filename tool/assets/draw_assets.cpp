// draw-assets: draws the tool's artwork and writes the picture files that
// tool/assets commits and builds into the program. Run it by hand when the
// art changes, then look at the files and commit them:
//
//   cmake --preset dev -B build/dev
//   cmake --build build/dev --target draw-assets
//   QT_QPA_PLATFORM=offscreen build/dev/bin/draw-assets tool/assets
//
// The overlays must keep a strict form: 100 x 100, 8-bit RGBA PNG with only
// IHDR, IDAT and IEND; pixels of alpha above 0 spanning exactly the mark's
// rectangle; alpha 255 in the body and partial alpha only within three
// pixels of a clear pixel. The program mends what antialiasing leaves inside
// a body, checks the rest and stops with a message when a drawing breaks it.

#include <cstdio>  // before jpeglib.h, which uses FILE and size_t

#include <jpeglib.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tool/picture/png_writer.h"

namespace {

// Prints the message with the tool's prefix and ends the process with status 1, so any failed
// check stops the run at once; files already written stay on disk.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "draw-assets: %s\n", what.c_str());
  std::exit(1);
}

// Mode "wb" replaces any existing file; a short write and a failing close are reported like a
// failed open, since buffered bytes may only reach the disk at fclose.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Fail("cannot write " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) Fail("cannot write " + path);
  std::printf("wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
}

// Starting fully transparent means every pixel the drawing never touches has alpha 0, which
// FinishOverlay treats as clear.
QImage NewCanvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// A text as a filled outline fitted into `box`, so that tiny lettering does
// not depend on font hinting.
QPainterPath FittedText(const QString& text, const QString& family, int weight, const QRectF& box) {
  // The outline is built at 64 pixels and then scaled, so this size only sets how finely the
  // glyphs are traced; the weight passes straight through as a QFont::Weight such as 700 or 900.
  QFont font(family);
  font.setPixelSize(64);
  font.setWeight(static_cast<QFont::Weight>(weight));
  QPainterPath path;
  // Text on baseline y 0 lies mostly above the origin, so its bounding box has a negative top that
  // the transform below removes.
  path.addText(0, 0, font, text);
  const QRectF from = path.boundingRect();
  // On a point the steps apply last to first: move the box's top-left to the origin, stretch each
  // axis on its own, then move to the target. Example: a text box at (2, -46) sized 40 x 48 fitted
  // into (22, 88, 56, 9) sends (2, -46) to (22, 88) and (42, 2) to (78, 97); the aspect ratio is
  // not kept.
  QTransform t;
  t.translate(box.left(), box.top());
  t.scale(box.width() / from.width(), box.height() / from.height());
  t.translate(-from.left(), -from.top());
  return t.map(path);
}

// ---- PNG bytes -------------------------------------------------------------------

std::vector<std::uint8_t> PngBytes(const QImage& straight) {
  // Expects straight, not premultiplied, ARGB32 as FinishOverlay returns it, and repacks it as R,
  // G, B, A bytes a pixel, rows from the top.
  const int w = straight.width();
  const int h = straight.height();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y * w * 4);
    for (int x = 0; x < w; ++x) {
      out[x * 4 + 0] = static_cast<std::uint8_t>(qRed(line[x]));
      out[x * 4 + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
      out[x * 4 + 2] = static_cast<std::uint8_t>(qBlue(line[x]));
      out[x * 4 + 3] = static_cast<std::uint8_t>(qAlpha(line[x]));
    }
  }
  std::vector<std::uint8_t> png = tavrin::png_writer::WriteRgbaPng(rgba.data(), w, h, 9);
  // An empty vector from the writer counts as failure, so no empty overlay file is written.
  if (png.empty()) Fail("libpng could not encode an overlay");
  return png;
}

// ---- overlay finishing ----------------------------------------------------------

// Inclusive pixel columns and rows.
struct Box {
  // All four edges are inclusive: a mark over columns 68-99 has left 68 and right 99.
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Clears everything outside the marks, makes partial alpha that lies deeper
// than three pixels inside a body opaque, zeroes the colour of clear pixels
// and checks that each mark's opaque-or-partial pixels span its box exactly.
QImage FinishOverlay(const QImage& drawn, const std::vector<Box>& marks, const char* name) {
  // Converting the premultiplied canvas to straight ARGB32 divides colour by alpha, so raising a
  // partial pixel's alpha later keeps its colour rather than darkening it.
  QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  auto px = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(image.scanLine(y))[x]; };

  // Anything outside every box, such as antialiasing that spills past a box edge, becomes fully
  // clear; the span check later can then only find pixels inside the boxes.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside =
          std::any_of(marks.begin(), marks.end(), [&](const Box& b) { return b.Holds(x, y); });
      if (!inside) px(x, y) = 0;
    }
  }

  // True when some pixel within three columns and three rows, a 7 x 7 window, is fully clear.
  // Neighbours outside the image do not count, so a partial pixel on column 99 whose only clear
  // surroundings would lie past the edge counts as deep and is made opaque.
  auto near_clear = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && qAlpha(px(nx, ny)) == 0) return true;
      }
    }
    return false;
  };
  int mended = 0;
  std::vector<QPoint> deep;
  // Raising alpha to 255 never creates or removes a clear pixel, so gathering the deep pixels in
  // one pass and raising them in the next gives the same answers from near_clear throughout.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = qAlpha(px(x, y));
      if (a > 0 && a < 255 && !near_clear(x, y)) deep.emplace_back(x, y);
    }
  }
  for (const QPoint& p : deep) {
    QRgb& c = px(p.x(), p.y());
    // Only alpha changes; red, green and blue keep their straight values. mended ends equal to the
    // size of deep.
    c = qRgba(qRed(c), qGreen(c), qBlue(c), 255);
    ++mended;
  }
  // Every pixel with alpha 0 becomes all zero bytes, so clear pixels carry no colour into the PNG.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (qAlpha(px(x, y)) == 0) px(x, y) = 0;
    }
  }

  for (const Box& b : marks) {
    // Starts inverted, left at the width and right at -1, so the first visible pixel sets all four
    // edges; a box with no visible pixel keeps the inverted values, which never equal the box, and
    // fails with, for example, columns 100--1.
    Box seen{w, h, -1, -1};
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) {
        // Any alpha above 0 counts, partial as well as opaque. Pixels outside the box were cleared
        // above, so the span can only fall short of an edge, never pass it.
        if (qAlpha(px(x, y)) == 0) continue;
        seen.left = std::min(seen.left, x);
        seen.top = std::min(seen.top, y);
        seen.right = std::max(seen.right, x);
        seen.bottom = std::max(seen.bottom, y);
      }
    }
    if (seen.left != b.left || seen.top != b.top || seen.right != b.right ||
        seen.bottom != b.bottom) {
      Fail(std::string(name) + ": mark spans columns " + std::to_string(seen.left) + "-" +
           std::to_string(seen.right) + ", rows " + std::to_string(seen.top) + "-" +
           std::to_string(seen.bottom) + " instead of " + std::to_string(b.left) + "-" +
           std::to_string(b.right) + ", " + std::to_string(b.top) + "-" + std::to_string(b.bottom));
    }
  }
  // The count is reported only; it does not stop the run.
  std::printf("%s: %d partial pixels inside the body made opaque\n", name, mended);
  return image;
}

void SaveOverlay(const std::string& dir, const char* file, const QImage& drawn,
                 const std::vector<Box>& marks) {
  // The file name doubles as the label in progress and failure messages.
  WriteFile(dir + "/" + file, PngBytes(FinishOverlay(drawn, marks, file)));
}

// ---- the four overlays ------------------------------------------------------------

// A handset standing in the bottom-right corner: columns 68-99, rows 55-99.
QImage DrawPhone() {
  // Each draw call paints over the earlier ones, so the order of calls sets which layer shows.
  QImage image = NewCanvas(100, 100);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // 68 + 32 = 100 and 55 + 45 = 100, so the body covers pixel columns 68-99 and rows 55-99, the
  // box main gives this overlay.
  const QRectF body(68, 55, 32, 45);
  p.setBrush(Rgb(34, 34, 38));
  p.drawRoundedRect(body, 6, 6);
  p.setBrush(Rgb(250, 250, 250));
  p.drawRoundedRect(body.adjusted(1.2, 1.2, -1.2, -1.2), 5, 5);
  QLinearGradient frame(68, 55, 100, 100);
  frame.setColorAt(0, Rgb(196, 198, 204));
  frame.setColorAt(1, Rgb(128, 130, 138));
  p.setBrush(frame);
  p.drawRoundedRect(body.adjusted(2.6, 2.6, -2.6, -2.6), 4, 4);

  // Screen: columns 75-92, rows 63-88, in a thin dark bezel.
  p.setBrush(Rgb(58, 60, 66));
  // The bezel is one pixel wider on every side than the screen drawn over it.
  p.drawRect(QRectF(74, 62, 20, 28));
  const QRectF screen(75, 63, 18, 26);
  p.setBrush(Rgb(190, 231, 251));
  p.drawRect(screen);
  // The clip confines the two highlight bands to the screen; restore drops it so the earpiece and
  // button are not clipped.
  p.save();
  p.setClipRect(screen);
  QPolygonF band;
  band << QPointF(84, 63) << QPointF(92, 63) << QPointF(75, 87) << QPointF(75, 76);
  p.setBrush(Rgb(228, 246, 254));
  p.drawPolygon(band);
  QPolygonF thin;
  thin << QPointF(93, 66) << QPointF(93, 69) << QPointF(80, 89) << QPointF(78, 89);
  p.setBrush(Rgb(214, 240, 253));
  p.drawPolygon(thin);
  p.restore();

  // Earpiece above the screen, home button below it.
  p.setBrush(Rgb(70, 72, 78));
  // An 8 x 1.8 pill whose radii are half its height, so its ends are fully round.
  p.drawRoundedRect(QRectF(80, 59, 8, 1.8), 0.9, 0.9);
  p.setBrush(Rgb(62, 64, 70));
  // Circles of radius 3.2, 2.1 and 1.3 drawn from the outside in make a dark ring, a grey ring and
  // a light centre.
  p.drawEllipse(QPointF(84, 94), 3.2, 3.2);
  p.setBrush(Rgb(170, 172, 178));
  p.drawEllipse(QPointF(84, 94), 2.1, 2.1);
  p.setBrush(Rgb(232, 233, 236));
  p.drawEllipse(QPointF(84, 94), 1.3, 1.3);
  return image;
}

// A faceted gem, flat on top and pointed below: columns 57-97, rows 65-95.
QImage DrawRedDiamond() {
  QImage image = NewCanvas(100, 100);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // The gem spans x 57 to 98 and y 65 to 96, covering pixel columns 57-97 and rows 65-95, the box
  // main gives this overlay.
  const QPointF tl(64, 65), tr(91, 65), r(98, 74), b(77.5, 96), l(57, 74);
  QPolygonF gem;
  gem << tl << tr << r << b << l;
  QPainterPath outline;
  outline.addPolygon(gem);
  outline.closeSubpath();
  p.setBrush(Rgb(150, 8, 8));
  p.drawPath(outline);
  // This clip is never removed, so every later fill and stroke here, the S band and the final rim
  // included, is cut to the outline; the 1.6-wide rim therefore shows only its inner 0.8 pixel.
  p.setClipPath(outline);

  // Crown facets between the table and the girdle (y 65 to 74).
  const double top_x[] = {64, 73, 82.5, 91};
  const double girdle_x[] = {57, 67.5, 77.5, 87.5, 98};
  const QColor crown[] = {Rgb(200, 24, 24), Rgb(236, 64, 60), Rgb(224, 40, 36), Rgb(186, 16, 16)};
  const QColor kites[] = {Rgb(214, 30, 30), Rgb(246, 96, 90), Rgb(200, 22, 22)};
  // Each crown facet runs from midpoints between neighbouring table points down to two girdle
  // points; the end facets start at the table's corners instead. For i = 1 the top runs 68.5 to
  // 77.75 at y 65 and the bottom 67.5 to 77.5 at y 74.
  for (int i = 0; i < 4; ++i) {
    QPolygonF facet;
    facet << QPointF(i == 0 ? top_x[0] : top_x[i - 1] + (top_x[i] - top_x[i - 1]) / 2, 65)
          << QPointF(i == 3 ? top_x[3] : top_x[i] + (top_x[i + 1] - top_x[i]) / 2, 65)
          << QPointF(girdle_x[i + 1], 74) << QPointF(girdle_x[i], 74);
    p.setBrush(crown[i]);
    p.drawPolygon(facet);
  }
  // Each kite sits under one table segment, 1.5 in from its ends, narrowing to a 2-wide base
  // around the girdle point under that segment's right end; for i = 0 the top runs 65.5 to 71.5
  // and the base 66.5 to 68.5 at y 73.5.
  for (int i = 0; i < 3; ++i) {
    QPolygonF kite;
    kite << QPointF(top_x[i] + 1.5, 65) << QPointF(top_x[i + 1] - 1.5, 65)
         << QPointF(girdle_x[i + 1] + 1, 73.5) << QPointF(girdle_x[i + 1] - 1, 73.5);
    p.setBrush(kites[i]);
    p.drawPolygon(kite);
  }
  // Pavilion facets down to the point.
  const QColor pavilion[] = {Rgb(128, 0, 0), Rgb(176, 10, 10), Rgb(214, 28, 24), Rgb(160, 4, 4)};
  // Four triangles sharing the point b fill the pavilion between girdle points 57 and 98.
  for (int i = 0; i < 4; ++i) {
    QPolygonF facet;
    facet << QPointF(girdle_x[i], 74) << QPointF(girdle_x[i + 1], 74) << b;
    p.setBrush(pavilion[i]);
    p.drawPolygon(facet);
  }
  p.setPen(QPen(Rgb(110, 0, 0), 0.6));
  // Lines from every girdle point to the tip, plus the girdle itself, mark the facet seams.
  for (double x : girdle_x) p.drawLine(QPointF(x, 74), b);
  p.drawLine(QPointF(57, 74), QPointF(98, 74));
  p.setPen(Qt::NoPen);

  // The S band, white at its head fading to pink at its tail.
  QPainterPath s;
  // The path is stroked twice with round caps and joins: 4.6 wide and dark, then 3.0 wide and
  // graded on top, leaving a dark edge of 0.8 on each side.
  s.moveTo(89, 68.5);
  s.cubicTo(82, 65.5, 67, 67.5, 70, 73.5);
  s.cubicTo(72.5, 78, 86, 76, 84.5, 82.5);
  s.cubicTo(83.5, 87, 74, 87.5, 71, 84);
  // The gradient runs from near the path's start to near its end, so the colour follows position
  // along the band.
  QLinearGradient sg(89, 68, 71, 86);
  sg.setColorAt(0, Rgb(255, 255, 255));
  sg.setColorAt(0.5, Rgb(255, 214, 228));
  sg.setColorAt(1, Rgb(250, 150, 186));
  p.setPen(QPen(Rgb(120, 0, 20), 4.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(s);
  p.setPen(QPen(QBrush(sg), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(s);

  // A glint on the table and a dark rim just inside the edge.
  p.setPen(Qt::NoPen);
  // Alpha 200 lets some facet colour show through the glint.
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(66.5, 68), 1.4, 1.1);
  p.setPen(QPen(Rgb(96, 0, 0), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
  return image;
}

// The penguin mascot dressed in red, from the front: columns 60-97, rows 49-98.
QImage DrawMember() {
  QImage image = NewCanvas(100, 100);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // Feet.
  p.setBrush(Rgb(236, 150, 20));
  // Feet come first so the body drawn later covers their upper parts.
  p.drawEllipse(QRectF(65, 92.6, 13, 6.4));
  p.drawEllipse(QRectF(80, 92.6, 13, 6.4));
  p.setBrush(Rgb(252, 206, 40));
  p.drawEllipse(QRectF(66, 93.2, 11, 4.8));
  p.drawEllipse(QRectF(81, 93.2, 11, 4.8));

  // Flippers, reaching the outermost columns.
  p.setBrush(Rgb(150, 16, 16));
  // side is -1 for the left flipper and +1 for the right; each is centred at 79 ± 13.2, that is
  // 65.8 or 92.2, and tilted 24 degrees in opposite directions, with save and restore keeping the
  // transform off the next shape.
  for (int side : {-1, 1}) {
    p.save();
    p.translate(79 + side * 13.2, 79);
    p.rotate(side * -24);
    p.drawEllipse(QRectF(-4.5, -10, 9, 20));
    p.restore();
  }

  // Body.
  QRadialGradient body(76, 78, 18);
  body.setColorAt(0, Rgb(240, 64, 56));
  body.setColorAt(0.55, Rgb(224, 32, 32));
  body.setColorAt(1, Rgb(170, 18, 18));
  p.setBrush(body);
  p.drawEllipse(QRectF(63.5, 64, 31, 32));

  // The emblem on the penguin's right side (the viewer's left).
  p.setBrush(Rgb(250, 196, 36));
  p.drawEllipse(QPointF(71, 84), 3.6, 3.6);
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QPointF(71, 84), 2.4, 2.4);
  p.setBrush(Rgb(224, 32, 32));
  p.drawEllipse(QPointF(71, 84), 1.2, 1.2);

  // Crest of red feathers, drawn before the head so the head overlaps it.
  p.setBrush(Rgb(224, 32, 32));
  // Each pair is a feather's x and its tilt in degrees; all three pivot at y 55.5 and fan out from
  // the upright middle one.
  for (const auto& [x, angle] :
       {std::pair{74.5, -28.0}, std::pair{79.0, 0.0}, std::pair{83.5, 28.0}}) {
    p.save();
    p.translate(x, 55.5);
    p.rotate(angle);
    p.drawEllipse(QRectF(-2.6, -6.6, 5.2, 9));
    p.restore();
  }
  p.setBrush(Rgb(176, 20, 20));
  p.drawEllipse(QRectF(77.6, 51.5, 2.8, 5));

  // Head.
  QRadialGradient head(75, 60, 14);
  head.setColorAt(0, Rgb(66, 66, 72));
  head.setColorAt(1, Rgb(14, 14, 16));
  p.setBrush(head);
  // Drawn after the crest and the body, so it covers the crest's lower ends and the top of the
  // body, which starts at y 64.
  p.drawEllipse(QRectF(66, 53.5, 26, 23));

  // Eyes.
  p.setBrush(Rgb(255, 255, 255));
  // Whites, then pupils, then one highlight in each pupil, each smaller shape over the one before.
  p.drawEllipse(QRectF(70.6, 58.2, 7.2, 9.2));
  p.drawEllipse(QRectF(80.2, 58.2, 7.2, 9.2));
  p.setBrush(Rgb(12, 12, 14));
  p.drawEllipse(QRectF(74.0, 61.0, 3.0, 4.4));
  p.drawEllipse(QRectF(81.0, 61.0, 3.0, 4.4));
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QPointF(75.6, 62.0), 0.7, 0.7);
  p.drawEllipse(QPointF(82.6, 62.0), 0.7, 0.7);

  // Beak.
  p.setBrush(Rgb(236, 150, 20));
  // The lighter ellipse shares the top edge y 67.4 with the darker one, so the darker colour shows
  // only along the beak's lower part.
  p.drawEllipse(QRectF(73.2, 67.4, 11.6, 5.6));
  p.setBrush(Rgb(252, 210, 44));
  p.drawEllipse(QRectF(73.8, 67.4, 10.4, 3.6));
  return image;
}

// Three small gold-and-red marks along the top edge: columns 8-84, rows 0-18.
QImage DrawSvip() {
  QImage image = NewCanvas(100, 100);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // One CJK family serves both CJK labels; FittedText stretches whatever glyphs the font system
  // supplies into the given boxes.
  const QString cjk = QStringLiteral("WenQuanYi Micro Hei");

  // 1. Gold tag with a crowned emblem at its left end: columns 8-37, rows 3-18.
  QLinearGradient gold(0, 6, 0, 18);
  // Equal x at both ends makes the gradient vertical, light at y 6 to deep gold at y 18.
  gold.setColorAt(0, Rgb(255, 232, 130));
  gold.setColorAt(1, Rgb(222, 160, 34));
  p.setBrush(Rgb(178, 104, 20));
  p.drawRoundedRect(QRectF(16, 6, 22, 12), 3, 3);
  p.setBrush(gold);
  p.drawRoundedRect(QRectF(17, 7, 20, 10), 2.2, 2.2);
  p.setBrush(Rgb(200, 28, 20));
  p.drawPath(FittedText(QStringLiteral("会员"), cjk, 700, QRectF(22.5, 8.4, 13, 7.4)));

  p.setBrush(Rgb(150, 84, 18));
  // The emblem, spanning x 8 to 22, overlaps the tag's left end at x 16 and sets the mark's left
  // column 8; rings of diameter 14, 11.6 and 7.2 go from the outside in.
  p.drawEllipse(QRectF(8, 5, 14, 14));
  p.setBrush(Rgb(246, 196, 52));
  p.drawEllipse(QRectF(9.2, 6.2, 11.6, 11.6));
  p.setBrush(Rgb(212, 34, 24));
  p.drawEllipse(QRectF(11.4, 8.6, 7.2, 7.2));
  p.setBrush(Rgb(255, 240, 170));
  p.drawPath(
      FittedText(QStringLiteral("V"), QStringLiteral("DejaVu Sans"), 900, QRectF(13, 10, 4, 4.2)));
  QPolygonF crown;
  // The crown's tips reach y 3, which sets this mark's top row 3.
  crown << QPointF(10.5, 7.5) << QPointF(10.8, 3) << QPointF(13, 5.2) << QPointF(15, 3)
        << QPointF(17, 5.2) << QPointF(19.2, 3) << QPointF(19.5, 7.5);
  p.setBrush(Rgb(255, 206, 48));
  p.drawPolygon(crown);
  p.setBrush(Rgb(200, 28, 20));
  p.drawEllipse(QPointF(15, 6), 0.8, 0.8);

  // 2. Crowned penguin with a red scarf beside a small orange tag:
  // columns 41-57, rows 0-18.
  p.setBrush(Rgb(20, 20, 22));
  p.drawEllipse(QRectF(41, 8.5, 12.4, 10.5));  // body
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QRectF(43.6, 11, 7.2, 7.4));  // belly
  p.setBrush(Rgb(20, 20, 22));
  p.drawEllipse(QRectF(41.6, 2.6, 11.2, 9.6));  // head
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QRectF(43.4, 4.6, 3.6, 4.4));
  p.drawEllipse(QRectF(47.4, 4.6, 3.6, 4.4));
  p.setBrush(Rgb(20, 20, 22));
  p.drawEllipse(QRectF(45.4, 6.0, 1.4, 2.0));
  p.drawEllipse(QRectF(47.6, 6.0, 1.4, 2.0));
  p.setBrush(Rgb(250, 190, 30));
  p.drawEllipse(QRectF(45.0, 8.6, 4.4, 2.0));  // beak
  p.setBrush(Rgb(214, 30, 26));
  p.drawRoundedRect(QRectF(42.2, 10.6, 10.0, 2.4), 1.2, 1.2);  // scarf
  p.drawRoundedRect(QRectF(49.2, 11.2, 2.4, 5.0), 1.0, 1.0);   // its loose end
  p.setBrush(Rgb(250, 196, 40));
  p.drawEllipse(QRectF(42.4, 16.6, 4.2, 2.4));  // feet
  p.drawEllipse(QRectF(47.6, 16.6, 4.2, 2.4));
  QPolygonF small_crown;
  // Tips at y 0 set this mark's top row 0.
  small_crown << QPointF(44.2, 3.6) << QPointF(44.0, 0) << QPointF(45.8, 1.8) << QPointF(47.2, 0)
              << QPointF(48.6, 1.8) << QPointF(50.4, 0) << QPointF(50.2, 3.6);
  p.setBrush(Rgb(255, 206, 48));
  p.drawPolygon(small_crown);

  // The orange tag starts at x 51, over the penguin's body, and ends at 58, setting the mark's
  // right column 57.
  p.setBrush(Rgb(196, 90, 10));
  p.drawRoundedRect(QRectF(51, 8, 7, 10), 1.6, 1.6);
  p.setBrush(Rgb(250, 142, 26));
  p.drawRoundedRect(QRectF(51.7, 8.7, 5.6, 8.6), 1.2, 1.2);
  p.setBrush(Rgb(255, 255, 255));
  p.drawPath(FittedText(QStringLiteral("超"), cjk, 700, QRectF(52.3, 9.6, 4.4, 6.8)));

  // 3. Gold label with curved corners, an orange border and red SVIP:
  // columns 62-84, rows 8-18.
  p.setBrush(Rgb(238, 124, 18));
  // 62 + 23 = 85 and 8 + 11 = 19, so the border covers columns 62-84 and rows 8-18, the third box
  // in main.
  p.drawRoundedRect(QRectF(62, 8, 23, 11), 3.4, 3.4);
  QLinearGradient label(0, 9, 0, 18);
  label.setColorAt(0, Rgb(255, 244, 170));
  label.setColorAt(1, Rgb(244, 196, 60));
  p.setBrush(label);
  p.drawRoundedRect(QRectF(63.2, 9.2, 20.6, 8.6), 2.4, 2.4);
  p.setBrush(Rgb(206, 20, 20));
  // The text box sits 1.4 inside the inner label, so the letters never touch the orange border.
  p.drawPath(FittedText(QStringLiteral("SVIP"), QStringLiteral("DejaVu Sans"), 900,
                        QRectF(64.6, 10.6, 17.8, 5.8)));
  return image;
}

// ---- sample pictures and icon ------------------------------------------------------

QImage DrawPortrait() {
  // The sky fill below covers every pixel of this opaque image, so it needs no separate clear.
  QImage image(100, 100, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  QLinearGradient sky(0, 0, 0, 100);
  sky.setColorAt(0, Rgb(170, 204, 236));
  sky.setColorAt(1, Rgb(246, 218, 200));
  p.fillRect(QRectF(0, 0, 100, 100), sky);
  QRadialGradient glow(50, 40, 46);
  glow.setColorAt(0, QColor(255, 250, 236, 180));
  glow.setColorAt(1, QColor(255, 250, 236, 0));
  // The glow's alpha falls from 180 at the centre to 0 at radius 46, lightening the sky only
  // around the head.
  p.fillRect(QRectF(0, 0, 100, 100), glow);

  // Long hair behind the head and shoulders.
  p.setBrush(Rgb(74, 44, 30));
  QPainterPath hair_back;
  hair_back.moveTo(26, 44);
  hair_back.cubicTo(22, 14, 78, 14, 74, 44);
  hair_back.cubicTo(76, 60, 80, 72, 74, 84);
  hair_back.lineTo(26, 84);
  hair_back.cubicTo(20, 72, 24, 60, 26, 44);
  // The hair reaches y 84; the shoulders drawn next, from y 76 down, cover its lower edge.
  p.drawPath(hair_back);

  // Shoulders in a teal jumper with a round neckline.
  QLinearGradient jumper(0, 76, 0, 100);
  jumper.setColorAt(0, Rgb(58, 142, 150));
  jumper.setColorAt(1, Rgb(34, 98, 108));
  QPainterPath shoulders;
  shoulders.moveTo(4, 100);
  shoulders.cubicTo(6, 84, 18, 78, 36, 76);
  shoulders.lineTo(64, 76);
  shoulders.cubicTo(82, 78, 94, 84, 96, 100);
  shoulders.closeSubpath();
  p.setBrush(jumper);
  p.drawPath(shoulders);

  // Neck and neckline.
  p.setBrush(Rgb(226, 176, 144));
  p.drawRect(QRectF(43, 60, 14, 18));
  p.drawEllipse(QRectF(40, 72, 20, 10));
  p.setBrush(Rgb(204, 152, 122));
  p.drawEllipse(QRectF(43, 61, 14, 6));

  // Ears and face.
  p.setBrush(Rgb(236, 188, 156));
  // Ears come before the face, so the face covers their inner parts.
  p.drawEllipse(QRectF(29, 40, 6, 10));
  p.drawEllipse(QRectF(65, 40, 6, 10));
  QRadialGradient skin(47, 40, 26);
  skin.setColorAt(0, Rgb(252, 222, 196));
  skin.setColorAt(1, Rgb(236, 186, 152));
  p.setBrush(skin);
  p.drawEllipse(QRectF(32, 22, 36, 46));

  // Fringe swept to one side.
  p.setBrush(Rgb(84, 52, 34));
  QPainterPath fringe;
  fringe.moveTo(30, 42);
  fringe.cubicTo(26, 16, 70, 10, 71, 40);
  fringe.cubicTo(64, 30, 54, 26, 44, 30);
  fringe.cubicTo(38, 32, 34, 36, 30, 42);
  p.drawPath(fringe);
  p.setBrush(QColor(130, 86, 56, 150));
  QPainterPath shine;
  shine.moveTo(40, 24);
  shine.cubicTo(48, 20, 58, 21, 63, 26);
  shine.cubicTo(56, 24, 48, 24, 40, 27);
  p.drawPath(shine);

  // Eyebrows, eyes, nose, mouth and cheeks.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Rgb(84, 52, 34), 1.4, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: 30 to 150 degrees
  // is the top of each small ellipse, giving arched brows; the mouth uses 200 to 340 degrees, the
  // bottom of its ellipse.
  p.drawArc(QRectF(37, 37, 9, 4), 30 * 16, 120 * 16);
  p.drawArc(QRectF(54, 37, 9, 4), 30 * 16, 120 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QRectF(38, 42.5, 8, 5));
  p.drawEllipse(QRectF(54, 42.5, 8, 5));
  p.setBrush(Rgb(70, 46, 32));
  p.drawEllipse(QPointF(42, 45), 2.3, 2.3);
  p.drawEllipse(QPointF(58, 45), 2.3, 2.3);
  p.setBrush(Rgb(255, 255, 255));
  p.drawEllipse(QPointF(42.8, 44.2), 0.7, 0.7);
  p.drawEllipse(QPointF(58.8, 44.2), 0.7, 0.7);
  p.setPen(QPen(Rgb(206, 150, 120), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(50, 48), QPointF(48.6, 54));
  p.drawLine(QPointF(48.6, 54), QPointF(51, 54.4));
  p.setPen(QPen(Rgb(196, 84, 84), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(44, 54, 12, 6), 200 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  // Alpha 70 keeps the blush faint over the skin gradient.
  p.setBrush(QColor(244, 140, 140, 70));
  p.drawEllipse(QRectF(35, 50, 8, 5));
  p.drawEllipse(QRectF(57, 50, 8, 5));
  return image;
}

QImage DrawBox() {
  QImage image(100, 100, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // The gradient ends at y 60; below it the fill keeps the end colour down to the bottom edge.
  QLinearGradient sky(0, 0, 0, 60);
  sky.setColorAt(0, Rgb(96, 160, 228));
  sky.setColorAt(1, Rgb(214, 234, 250));
  p.fillRect(QRectF(0, 0, 100, 100), sky);
  // The halo fades to alpha 0 at radius 16, the ellipse it fills; a solid disc of radius 7 goes on
  // top.
  QRadialGradient sun(74, 22, 16);
  sun.setColorAt(0, Rgb(255, 236, 140));
  sun.setColorAt(0.5, QColor(255, 226, 110, 160));
  sun.setColorAt(1, QColor(255, 226, 110, 0));
  p.setBrush(sun);
  p.drawEllipse(QPointF(74, 22), 16, 16);
  p.setBrush(Rgb(255, 232, 120));
  p.drawEllipse(QPointF(74, 22), 7, 7);

  QPolygonF far_range;
  far_range << QPointF(0, 60) << QPointF(14, 38) << QPointF(26, 48) << QPointF(42, 28)
            << QPointF(58, 50) << QPointF(72, 40) << QPointF(88, 54) << QPointF(100, 46)
            << QPointF(100, 72) << QPointF(0, 72);
  p.setBrush(Rgb(118, 138, 172));
  p.drawPolygon(far_range);
  QPolygonF snow;
  // The snow cap passes through the range's peak at (42, 28) with a notched lower edge.
  snow << QPointF(36.4, 35.4) << QPointF(42, 28) << QPointF(47.6, 35.4) << QPointF(44, 34)
       << QPointF(42, 36) << QPointF(39.6, 34);
  p.setBrush(Rgb(246, 248, 252));
  p.drawPolygon(snow);

  // The hill covers the lower part of the range, whose polygon ends at y 72.
  QPainterPath hill;
  hill.moveTo(0, 66);
  hill.cubicTo(24, 52, 48, 58, 66, 64);
  hill.cubicTo(80, 68, 92, 60, 100, 58);
  hill.lineTo(100, 100);
  hill.lineTo(0, 100);
  hill.closeSubpath();
  QLinearGradient green(0, 56, 0, 100);
  green.setColorAt(0, Rgb(116, 190, 96));
  green.setColorAt(1, Rgb(52, 128, 64));
  p.setBrush(green);
  p.drawPath(hill);

  QPainterPath lake;
  lake.moveTo(10, 84);
  lake.cubicTo(30, 74, 70, 74, 92, 82);
  lake.cubicTo(70, 92, 30, 92, 10, 84);
  QLinearGradient water(0, 76, 0, 90);
  water.setColorAt(0, Rgb(150, 200, 240));
  water.setColorAt(1, Rgb(70, 130, 200));
  p.setBrush(water);
  p.drawPath(lake);

  // The same outline is stroked, then filled: the white fill covers the inner half of the 1.6
  // stroke, leaving a dark edge round the lettering.
  QPainterPath label = FittedText(QStringLiteral("100x100"), QStringLiteral("DejaVu Sans"), 700,
                                  QRectF(22, 88, 56, 9));
  p.setPen(QPen(QColor(20, 50, 40, 200), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(label);
  p.setPen(Qt::NoPen);
  p.setBrush(Rgb(255, 255, 255));
  p.drawPath(label);
  return image;
}

QImage DrawIcon() {
  QImage image(200, 200, QImage::Format_RGB32);
  // Nothing else paints the whole canvas, so the black fill sets every pixel the rings and text
  // miss.
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QConicalGradient ring(100, 100, 90);
  // Seven stops every 60 degrees of hue; the last, at i = 6, has hue (6 * 60) % 360 = 0 like the
  // first, so the colour closes without a seam where the cone's angle wraps.
  for (int i = 0; i <= 6; ++i) {
    ring.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
  }
  p.setPen(QPen(QBrush(ring), 10));
  p.setBrush(Qt::NoBrush);
  // A 10-wide stroke centred on a rect from 9 to 191 reaches from 4 to 196; the thin ring sits 12
  // pixels further in.
  p.drawRoundedRect(QRectF(9, 9, 182, 182), 18, 18);
  p.setPen(QPen(QBrush(ring), 2.5));
  p.drawRoundedRect(QRectF(21, 21, 158, 158), 10, 10);

  QLinearGradient rainbow(34, 0, 166, 0);
  // Hues 0, 55, 110, 165, 220 and 275 across x 34 to 166, the span of the word's box below.
  for (int i = 0; i <= 5; ++i) {
    rainbow.setColorAt(i / 5.0, QColor::fromHsv(i * 55, 230, 255));
  }
  QLinearGradient falling(0, 36, 0, 116);
  falling.setColorAt(0, QColor::fromHsv(350, 220, 255));
  falling.setColorAt(0.5, QColor::fromHsv(40, 230, 255));
  falling.setColorAt(1, QColor::fromHsv(190, 230, 255));
  p.setPen(Qt::NoPen);
  p.setBrush(falling);
  p.drawPath(
      FittedText(QStringLiteral("T"), QStringLiteral("DejaVu Sans"), 900, QRectF(66, 34, 68, 78)));
  p.setBrush(rainbow);
  p.drawPath(FittedText(QStringLiteral("Tavrin"), QStringLiteral("DejaVu Sans"), 800,
                        QRectF(34, 126, 132, 38)));
  return image;
}

// ---- file forms ---------------------------------------------------------------------

void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
  // Little-endian, low byte first: 0x1234 gives 0x34, 0x12; only the low 16 bits of v are kept.
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFFu);
  PutU16(out, v >> 16);
}

void PutInfoHeader(std::vector<std::uint8_t>& out, int w, int h, std::uint32_t image_size) {
  // The 40-byte info header: its size, width, height, one plane, 24 bits a pixel, no compression
  // and the pixel byte count, then four zero words for resolution and palette counts. A positive
  // height means rows are stored bottom up.
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(w));
  PutU32(out, static_cast<std::uint32_t>(h));
  PutU16(out, 1);   // planes
  PutU16(out, 24);  // bits per pixel
  PutU32(out, 0);   // no compression
  PutU32(out, image_size);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
}

// Rows from the bottom, blue-green-red, each padded to four bytes.
void PutBottomUpPixels(std::vector<std::uint8_t>& out, const QImage& image) {
  const int w = image.width();
  // Each row of w * 3 bytes is padded to a multiple of four: w = 100 gives 300 bytes and no
  // padding, w = 101 gives 303 bytes and 1 padding byte.
  const std::size_t pad = (4 - static_cast<std::size_t>(w * 3) % 4) % 4;
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      out.push_back(static_cast<std::uint8_t>(qBlue(line[x])));
      out.push_back(static_cast<std::uint8_t>(qGreen(line[x])));
      out.push_back(static_cast<std::uint8_t>(qRed(line[x])));
    }
    out.insert(out.end(), pad, 0);
  }
}

std::vector<std::uint8_t> BmpBytes(const QImage& image) {
  // The same padded row size as PutBottomUpPixels; for the 100 x 100 box that is 30000 pixel bytes
  // and a file of 30054.
  const std::uint32_t pixels =
      static_cast<std::uint32_t>(image.height() * ((image.width() * 3 + 3) / 4 * 4));
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; after the file size come four
  // reserved zero bytes and then the offset of the pixels.
  PutU32(out, 54 + pixels);
  PutU32(out, 0);
  PutU32(out, 54);
  PutInfoHeader(out, image.width(), image.height(), pixels);
  PutBottomUpPixels(out, image);
  return out;
}

// One 24-bit image in icon-file form: directory, one entry, the DIB with a
// doubled height, its colour rows and an all-clear AND mask.
std::vector<std::uint8_t> IcoBytes(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  // For the 200 x 200 icon: 600 bytes a colour row with no padding, 120000 colour bytes; the mask
  // has one bit a pixel in rows padded to 32 bits, (200 + 31) / 32 * 4 = 28 bytes, 5600 in all.
  const std::uint32_t colour_bytes = static_cast<std::uint32_t>(h * ((w * 3 + 3) / 4 * 4));
  const std::uint32_t mask_bytes = static_cast<std::uint32_t>(h * ((w + 31) / 32 * 4));
  std::vector<std::uint8_t> out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icon
  PutU16(out, 1);  // one image
  // Width and height are single bytes in the directory entry, so this form holds sizes up to 255
  // only.
  out.push_back(static_cast<std::uint8_t>(w));
  out.push_back(static_cast<std::uint8_t>(h));
  out.push_back(0);  // no palette
  out.push_back(0);
  PutU16(out, 1);
  PutU16(out, 24);
  // The image follows the 6-byte directory and its one 16-byte entry, and holds the info header,
  // the colour rows and the mask.
  PutU32(out, 40 + colour_bytes + mask_bytes);
  PutU32(out, 6 + 16);
  // The DIB height counts colour rows and mask rows together, hence h * 2.
  PutInfoHeader(out, w, h * 2, colour_bytes + mask_bytes);
  PutBottomUpPixels(out, image);
  // Zero mask bits leave every pixel shown.
  out.insert(out.end(), mask_bytes, 0);
  return out;
}

// A baseline JPEG of three components, padded with a comment segment right
// after the JFIF header to exactly `size` bytes.
std::vector<std::uint8_t> JpegBytes(const QImage& image, int quality, std::size_t size) {
  // The compressor writes into a buffer that jpeg_mem_dest allocates and grows; it is copied into
  // a vector before the compressor is destroyed, then freed.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);  // prints and exits on error: fine for a tool run by hand
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long buffer_size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &buffer_size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation tables within the baseline range.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width() * 3));
  // libjpeg takes one packed RGB row per call; next_scanline advances with each write and picks
  // the source row.
  while (cinfo.next_scanline < cinfo.image_height) {
    const auto* line =
        reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
    for (int x = 0; x < image.width(); ++x) {
      row[static_cast<std::size_t>(x * 3)] = static_cast<std::uint8_t>(qRed(line[x]));
      row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<std::uint8_t>(qGreen(line[x]));
      row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<std::uint8_t>(qBlue(line[x]));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> jpeg(buffer, buffer + buffer_size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);

  // SOI, then the APP0 segment whose length follows its marker.
  if (jpeg.size() < 6 || jpeg[2] != 0xFF || jpeg[3] != 0xE0) Fail("unexpected JPEG layout");
  // The APP0 length is big-endian and counts its own two bytes but not the marker, so the segment
  // ends at 4 + length; with the usual JFIF length of 16 the comment goes in at byte 20.
  const std::size_t after_app0 = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
  // The comment adds a 4-byte marker and length plus the payload, so the result is jpeg.size() + 4
  // + payload = size; an encoding of 30000 bytes and a size of 32922 give a payload of 2918 and a
  // length field of 2920. A payload of 0 is allowed.
  if (jpeg.size() + 4 > size) Fail("the sample portrait does not fit its size; lower the quality");
  const std::size_t payload = size - jpeg.size() - 4;
  // A segment's length field is 16 bits and includes its own two bytes, so one segment carries at
  // most 65533 payload bytes.
  if (payload + 2 > 0xFFFF) Fail("the sample portrait needs more than one comment segment");
  std::vector<std::uint8_t> comment = {0xFF, 0xFE, static_cast<std::uint8_t>((payload + 2) >> 8),
                                       static_cast<std::uint8_t>(payload + 2)};
  const std::string text = "Tavrin sample portrait. ";
  // The text repeats cyclically and is cut off wherever the payload ends.
  for (std::size_t i = 0; i < payload; ++i)
    comment.push_back(static_cast<std::uint8_t>(text[i % text.size()]));
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(after_app0), comment.begin(),
              comment.end());
  return jpeg;
}

}  // namespace

int main(int argc, char** argv) {
  // Built before the argument check: QGuiApplication removes the Qt options it recognises, such as
  // -platform, and lowers argc, so only the folder should remain; fonts and painting also need the
  // application to exist.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw-assets FOLDER   (normally tool/assets)\n");
    // Status 2 marks a usage error, apart from the status 1 that Fail uses.
    return 2;
  }
  const std::string dir = argv[1];

  // Each box list gives the inclusive columns and rows the overlay's visible pixels must fill
  // exactly; svip has three marks and so three boxes.
  SaveOverlay(dir, "phone.png", DrawPhone(), {{68, 55, 99, 99}});
  SaveOverlay(dir, "red-diamond.png", DrawRedDiamond(), {{57, 65, 97, 95}});
  SaveOverlay(dir, "member.png", DrawMember(), {{60, 49, 97, 98}});
  SaveOverlay(dir, "svip.png", DrawSvip(), {{8, 3, 37, 18}, {41, 0, 57, 18}, {62, 8, 84, 18}});

  // JpegBytes pads the quality-95 encoding to exactly 32922 bytes and stops the run if the
  // encoding is already too large.
  WriteFile(dir + "/sample-portrait.jpg", JpegBytes(DrawPortrait(), 95, 32922));
  WriteFile(dir + "/sample-box.bmp", BmpBytes(DrawBox()));
  WriteFile(dir + "/window.ico", IcoBytes(DrawIcon()));
  return 0;
}
