#pragma once

#include <QImage>
#include <QSize>

class QWidget;

// The picture of the information and splash windows, drawn in code at the size it is shown:
// a magenta cube inside a larger translucent orange cube, on the windows' orange.
QImage CubePicture(const QSize& size);

// Says in words what the picture shows, for assistive technology.
void DescribeCubePicture(QWidget* picture);
