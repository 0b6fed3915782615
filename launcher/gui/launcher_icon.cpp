/*
 * Builds the icon that the launcher windows carry. When asset support is compiled in, LauncherIcon
 * first tries the tool's own picture through AssetIcon. If that yields a null image, it falls back
 * to DrawnIcon, which paints the lettering, so a failed decode still gives an icon.
 */
#include "launcher/gui/launcher_icon.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#if defined(TAVRIN_HAVE_ASSETS)
#include "tool/assets/assets.h"
#include "tool/picture/decode_picture.h"
#endif

namespace tavrin {

namespace {

constexpr int kIconSide = 200;

#if defined(TAVRIN_HAVE_ASSETS)
// The tool's icon picture as a QImage; a null image when it does not decode.
QImage AssetIcon() {
  const Decoded<Picture> picture = DecodePicture(WindowIcon());
  // A failed decode or a zero-sized picture gives a null QImage, which makes LauncherIcon use the
  // drawn icon.
  if (!picture || picture->width <= 0 || picture->height <= 0) return {};
  QImage image(picture->width, picture->height, QImage::Format_RGB888);
  for (int y = 0; y < picture->height; ++y) {
    // Decoded rows are packed at width × 3 bytes each, with no padding. QImage rows may be padded,
    // so each target row comes from scanLine rather than from one flat offset.
    const std::uint8_t* from =
        picture->bgr.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width) * 3;
    uchar* to = image.scanLine(y);
    for (int x = 0; x < picture->width; ++x) {
      // This swaps blue and red, because the decoded bytes are BGR and Format_RGB888 wants RGB.
      // For example, bytes (10, 20, 30) become (30, 20, 10).
      to[3 * x + 0] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x + 0];
    }
  }
  return image;
}
#endif

// Two characters in rainbow colours on black.
QImage DrawnIcon() {
  QImage image(kIconSide, kIconSide, QImage::Format_RGB888);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("sans-serif")});
  font.setPixelSize(84);
  font.setBold(true);

  QLinearGradient rainbow(0, 0, kIconSide, kIconSide);
  const QColor colours[] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(255, 214, 10),
                            QColor(52, 199, 89), QColor(10, 132, 255), QColor(191, 90, 242)};
  constexpr int kColours = static_cast<int>(std::size(colours));
  // The stops are spread evenly as i / 5 with six colours: 0, 0.2, 0.4, 0.6, 0.8, 1.0.
  for (int i = 0; i < kColours; ++i) rainbow.setColorAt(i / double(kColours - 1), colours[i]);

  QPainterPath lettering;
  lettering.addText(0, 0, font, QStringLiteral("头像"));
  const QRectF bounds = lettering.boundingRect();
  // addText puts the baseline at y = 0, so the glyphs start above the origin. Moving their
  // bounding-box centre onto (100, 100) centres them in the icon.
  lettering.translate(QPointF(kIconSide / 2.0, kIconSide / 2.0) - bounds.center());
  painter.fillPath(lettering, rainbow);
  return image;
}

}  // namespace

QIcon LauncherIcon() {
#if defined(TAVRIN_HAVE_ASSETS)
  if (QImage image = AssetIcon(); !image.isNull()) return QIcon(QPixmap::fromImage(image));
#endif
  return QIcon(QPixmap::fromImage(DrawnIcon()));
}

}  // namespace tavrin
