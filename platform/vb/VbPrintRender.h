#pragma once
// Drawing kept pages with Qt: on a printer, a preview's printer or a picture.

#include "platform/vb/VbPrintPages.h"

#include <QFont>
#include <QImage>

class QPainter;
class QPrinter;

namespace mor::vb {

QImage UprightImage(const CBitmap& picture);
QFont PrintFont(const std::string& name, double points, bool bold);
// One page, its inches at these dots per inch.
void DrawPage(QPainter& painter, const PrintedPage& page, double dpiX, double dpiY);
// Every page, a sheet each; false when the output could not be written.
bool DrawPages(QPrinter& printer, const PrintPages& pages, bool fromPaperCorner);

} // namespace mor::vb
