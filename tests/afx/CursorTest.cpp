// A drag's cursor shows over every window until the drag gives the windows their own back.

#include "AfxTestSupport.h"

#include "platform/afx/Cursor.h"
#include "platform/afx/Resources.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace mor::afx;

namespace {

constexpr UINT kDragCursor = 40990;

TEST(Cursor, PictureAndStandardCursorsOverrideUntilCleared) {
    test::EnsureQtApp();
    RegisterImage(ResourceKind::Cursor, kDragCursor, 2, 2, {RGB(255, 0, 0), 0, 0, RGB(255, 0, 0)},
                  0);
    HCURSOR picture = FindImage(ResourceKind::Cursor, kDragCursor);
    ASSERT_NE(picture, nullptr);

    EXPECT_EQ(SetCursor(picture), nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    EXPECT_EQ(SetCursor(StandardCursor(IDC_WAIT)), picture);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(GetCursor(), StandardCursor(IDC_WAIT));

    // Setting the same cursor twice must not stack a second override that a single clear leaves.
    SetCursor(StandardCursor(IDC_WAIT));
    SetCursor(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
