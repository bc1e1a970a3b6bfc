#include "CubePicture.h"

#include "FormLook.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The outer cube takes this share of the picture; the inner one this share of the outer.
constexpr double kOuterShare = 0.9;
constexpr double kInnerShare = 0.45;

// Translucent faces let the inner cube show through, tinted orange.
constexpr int kGlassAlpha = 110;
const QColor kGlassTop(255, 205, 100, kGlassAlpha);
const QColor kGlassLeft(255, 175, 45, kGlassAlpha);
const QColor kGlassRight(205, 115, 0, kGlassAlpha);
const QColor kGlassEdge(140, 70, 0);
const QColor kGlassHiddenEdge(140, 70, 0, 90);

const QColor kInnerTop(255, 130, 255);
const QColor kInnerLeft(230, 0, 230);
const QColor kInnerRight(160, 0, 160);
const QColor kInnerEdge(90, 0, 90);

// An isometric cube seen from above: its outline is a regular hexagon around `centre`, whose
// corners lie `radius` from it; the near corner projects onto the centre.
struct Cube
{
    QPointF centre;
    double radius;

    QPointF corner(int i) const
    {
        // Corners from the top, clockwise: top, upper right, lower right, bottom, lower left,
        // upper left.
        const double angle = (-90.0 + 60.0 * i) * std::numbers::pi / 180.0;
        return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    QPolygonF top() const { return {{corner(0), corner(1), centre, corner(5)}}; }
    QPolygonF left() const { return {{corner(5), centre, corner(3), corner(4)}}; }
    QPolygonF right() const { return {{centre, corner(1), corner(2), corner(3)}}; }
};

void drawFaces(QPainter& p, const Cube& cube, const QColor& top, const QColor& left, const QColor& right,
               const QColor& edge)
{
    p.setPen(QPen(edge, 1.0));
    p.setBrush(top);
    p.drawPolygon(cube.top());
    p.setBrush(left);
    p.drawPolygon(cube.left());
    p.setBrush(right);
    p.drawPolygon(cube.right());
}

} // namespace

QImage CubePicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kFormColor);
    if (size.isEmpty())
        return image;

    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double halfWidth = std::cos(std::numbers::pi / 6.0); // the hexagon's half width per unit of radius
    const double outerRadius = kOuterShare * std::min(size.width() / (2.0 * halfWidth), size.height() / 2.0);
    const Cube outer{centre, outerRadius};
    const Cube inner{centre, outerRadius * kInnerShare};

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The far edges of the glass cube, seen through it: from the far corner (which projects onto
    // the centre too) to the top, lower right and lower left.
    p.setPen(QPen(kGlassHiddenEdge, 1.0, Qt::DashLine));
    for (int i : {0, 2, 4})
        p.drawLine(centre, outer.corner(i));

    drawFaces(p, inner, kInnerTop, kInnerLeft, kInnerRight, kInnerEdge);
    drawFaces(p, outer, kGlassTop, kGlassLeft, kGlassRight, kGlassEdge);
    return image;
}

void DescribeCubePicture(QWidget* picture)
{
    picture->setAccessibleName(QStringLiteral("Куб в кубе"));
    picture->setAccessibleDescription(
        QStringLiteral("Пурпурный куб внутри большого прозрачного оранжевого куба"));
}
