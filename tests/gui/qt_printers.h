/*
 * GoogleTest picks up these PrintTo overloads when an assertion on a Qt string, point, size or
 * rectangle fails, and prints them in place of raw bytes.
 */
#pragma once
// Readable Qt values in GoogleTest's failure messages.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* out) {
  *out << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << " x " << s.height(); }
// A rectangle prints its size first, then its top-left corner, as in "100 x 100 at (7, 9)".
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ')';
}
