#pragma once
// Text with tab stops, as the system's list boxes (LBS_USETABSTOPS) and tabbed text draw it: a
// part after a tab starts at the first stop right of the text before it. The stops are kept on
// the widget in pixels from the text's left edge; one stop sets every stop that far apart, and
// past the last of several the stops go on as far apart as its last two.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace mor::afx {

// The stops in pixels for stops in dialog units; nothing when they do not go to the right one
// after the other.
std::optional<QList<int>> TabStopsFromDialogUnits(int count, const int* dialogUnits);
// Where a list box's row text starts inside the list (its frame and the row's margin): a
// heading drawn with tab stops starts there too, so it stands over the columns.
int ListRowTextInset(const QWidget* widget);
// Sets the widget's stops (ascending pixels); an empty list takes the stops away.
void SetTabStopPixels(QWidget* widget, const QList<int>& stops);
QList<int> TabStopPixels(const QWidget* widget);
// Draws one line of `text` in `rect` with the widget's stops.
void DrawTabbedText(QPainter& painter, const QRect& rect, const QString& text,
                    const QList<int>& stops, Qt::Alignment alignment);

} // namespace mor::afx
