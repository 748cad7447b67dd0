/*
 * Keeps tab stops on a widget as a dynamic property and draws single lines of text whose tabs jump
 * to such stops. Stops in dialog units are first turned into pixels and checked for order. The
 * drawing takes its stops as an argument and looks at no widget, so a caller reads them back from
 * the property and passes them on.
 */
#include "platform/afx/qt/TabbedText.h"

#include "platform/afx/DialogTemplate.h"

#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace mor::afx {
namespace {

constexpr const char* kStopsProperty = "morAfxTabStops";

// The text option that expands tabs at `stops`.
QTextOption TabbedTextOption(const QList<int>& stops, Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    if (stops.isEmpty()) {
        return option;
    }
    // One stop sets every stop that far apart; after several, the last distance goes on (the
    // text option would go on from the line's start instead, so those stops are listed too).
    constexpr int kWidestLine = 4096;
    // Stops 40, 100, 130 give a step of 130 - 100 = 30, so the loop below adds 160, 190 and on
    // while below 4096. The minimum of 1 keeps that loop moving forward.
    const int step =
        std::max(1, stops.size() == 1 ? stops[0] : stops.back() - stops[stops.size() - 2]);
    QList<qreal> positions;
    if (stops.size() > 1) {
        for (const int stop : stops) {
            positions.append(stop);
        }
        for (int stop = stops.back() + step; stop < kWidestLine; stop += step) {
            positions.append(stop);
        }
    }
    option.setTabArray(positions);
    option.setTabStopDistance(step);
    return option;
}

} // namespace

std::optional<QList<int>> TabStopsFromDialogUnits(int count, const int* dialogUnits) {
    if (count <= 0 || !dialogUnits) {
        return std::nullopt;
    }
    QList<int> stops;
    for (int i = 0; i < count; ++i) {
        const int pixels = DialogUnitsToPixelsX(dialogUnits[i]);
        // Order is checked in pixels, so two stops that land on the same pixel are refused too,
        // and one bad stop rejects the whole list.
        if (dialogUnits[i] < 0 || (!stops.isEmpty() && pixels <= stops.back())) {
            return std::nullopt;
        }
        stops.append(pixels);
    }
    return stops;
}

int ListRowTextInset(const QWidget* widget) {
    if (!widget) {
        return 0;
    }
    const QStyle* style = widget->style();
    return style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget) +
           style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

void SetTabStopPixels(QWidget* widget, const QList<int>& stops) {
    if (!widget) {
        return;
    }
    QVariantList values;
    for (const int stop : stops) {
        values.append(stop);
    }
    widget->setProperty(kStopsProperty, values);
    widget->update();
}

QList<int> TabStopPixels(const QWidget* widget) {
    QList<int> stops;
    if (!widget) {
        return stops;
    }
    // A widget that never had stops set yields an invalid variant, which reads as an empty list.
    for (const QVariant& value : widget->property(kStopsProperty).toList()) {
        stops.append(value.toInt());
    }
    return stops;
}

void DrawTabbedText(QPainter& painter, const QRect& rect, const QString& text,
                    const QList<int>& stops, Qt::Alignment alignment) {
    painter.drawText(QRectF(rect), text, TabbedTextOption(stops, alignment));
}

} // namespace mor::afx
