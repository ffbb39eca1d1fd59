// Panels on the Qt side, with the window system made to say that it cannot
// place windows (as on Wayland): drawn inside the main window where their
// bounds say with the layer's frame, the pointer on the frame moving and
// closing them through the core, the keyboard's form the active one, and a
// window with its title to a screen reader.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "FloatingPanel.h"
#include "Forms.h"
#include "InputSim.h"
#include "SystemSeams.h"
#include "qt/WidgetWindow.h"

namespace {

class QtPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    Seams = std::make_unique<TSystemSeams>(0, false, true, nullptr, true);
    Main = new TForm(Application);
    Main->SetBounds(0, 0, 500, 400);
    Application->SetMainForm(Main);
    Main->Show();
    ASSERT_TRUE(sim::ProcessUntil([&] { return vclqt::HostOf(Main)->Outer()->isVisible(); }));
    Panel = new TForm(Main);
    Panel->SetCaption("Panel title");
    Panel->SetBorderStyle(bsSizeToolWin);
    Panel->SetFormStyle(fsStayOnTop);
    Panel->SetPosition(poDesigned);
    // Screen points, as for a window: 40,30 into the main window's client area.
    const TPoint o = Main->ClientOrigin();
    Panel->SetBounds(o.X + 40, o.Y + 30, 200, 150);
    Panel->Show();
    ASSERT_TRUE(sim::ProcessUntil([&] { return Frame()->isVisible(); }));
  }
  void TearDown() override {
    delete Panel;
    Application->SetMainForm(nullptr);
    delete Main;
    Seams.reset();
  }
  QWidget* Frame() const { return vclqt::HostOf(Panel)->Outer(); }
  // A button event at a point of the main window's client area, as Qt gives it to the frame.
  void Mouse(QEvent::Type Type, const TPoint& InMain, Qt::MouseButtons Buttons) {
    QWidget* frame = Frame();
    const QPointF local(InMain.X - frame->x(), InMain.Y - frame->y());
    QMouseEvent e(Type, local, frame->mapToGlobal(local), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Buttons, Qt::NoModifier);
    QApplication::sendEvent(frame, &e);
    sim::Process();  // what the event posted (repaints, a geometry change)
  }
  std::unique_ptr<TSystemSeams> Seams;
  TForm* Main = nullptr;
  TForm* Panel = nullptr;
};

TEST_F(QtPanels, APanelIsDrawnInsideTheMainWindowWithItsFrameWhereItsBoundsSay) {
  ASSERT_EQ(Panel->Host(), Main);
  ASSERT_NE(Main->ClientOrigin(), (TPoint{0, 0})) << "screen and client points are the same: the test shows nothing";
  QWidget* client = vclqt::HostOf(Main)->Client();
  EXPECT_EQ(Frame()->parentWidget(), client);
  EXPECT_FALSE(Frame()->isWindow());
  EXPECT_EQ(Frame()->geometry(), QRect(40, 30, 200, 150));
  const QImage shot = client->grab().toImage();
  const QRgb border = Frame()->palette().color(QPalette::Shadow).rgb();
  // The one-pixel frame, exactly at the bounds.
  for (const QPoint& p : {QPoint(40, 30), QPoint(239, 30), QPoint(40, 179), QPoint(239, 179), QPoint(140, 30)})
    EXPECT_EQ(shot.pixel(p), border) << p.x() << "," << p.y();
  for (const QPoint& p : {QPoint(39, 30), QPoint(40, 29), QPoint(240, 179), QPoint(239, 180)})
    EXPECT_NE(shot.pixel(p), border) << p.x() << "," << p.y();
  // The caption, active: the panel has the keyboard.
  EXPECT_EQ(shot.pixel(40 + panel::kEdge + 1, 30 + panel::kEdge),
            Frame()->palette().color(QPalette::Active, QPalette::Highlight).rgb());
}

TEST_F(QtPanels, ThePointerOnTheFrameMovesResizesAndClosesThePanelThroughTheCore) {
  const TPoint o = Main->ClientOrigin();
  Mouse(QEvent::MouseButtonPress, {70, 43}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {80, 50}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {95, 58}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {95, 58}, Qt::NoButton);
  EXPECT_EQ(Panel->BoundsRect(), Bounds(o.X + 65, o.Y + 45, 200, 150));
  EXPECT_EQ(Frame()->geometry(), QRect(65, 45, 200, 150));
  // The bottom-right corner, 30 by 20 out.
  Mouse(QEvent::MouseButtonPress, {263, 193}, Qt::LeftButton);
  Mouse(QEvent::MouseMove, {293, 213}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {293, 213}, Qt::NoButton);
  EXPECT_EQ(Panel->BoundsRect(), Bounds(o.X + 65, o.Y + 45, 230, 170));
  const TRect box = panel::CloseBox(Panel->Width());
  const TPoint onBox{65 + box.Left + 3, 45 + box.Top + 3};
  Mouse(QEvent::MouseButtonPress, onBox, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, onBox, Qt::NoButton);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_FALSE(Frame()->isVisible());
}

// The main window moved, a panel keeps its place on the screen, as a tool
// window does, and so lies elsewhere in it; moved past the panel, it takes
// the panel along inside its client area.
TEST_F(QtPanels, AsTheMainWindowMovesAPanelKeepsItsScreenPlaceWithinTheClientArea) {
  const TRect before = Panel->BoundsRect();
  const TPoint o = Main->ClientOrigin();
  Main->SetBounds(Main->Left() + 30, Main->Top() + 20, Main->Width(), Main->Height());
  ASSERT_TRUE(sim::ProcessUntil([&] { return Main->ClientOrigin() == TPoint{o.X + 30, o.Y + 20}; }, 2000));
  EXPECT_EQ(Panel->BoundsRect(), before);
  EXPECT_EQ(Frame()->geometry(), QRect(10, 10, 200, 150));
  Main->SetBounds(Main->Left() + 15, Main->Top() + 25, Main->Width(), Main->Height());
  ASSERT_TRUE(sim::ProcessUntil([&] { return Main->ClientOrigin() == TPoint{o.X + 45, o.Y + 45}; }, 2000));
  EXPECT_EQ(Panel->BoundsRect(), Bounds(o.X + 45, o.Y + 45, 200, 150));
  EXPECT_EQ(Frame()->geometry(), QRect(0, 0, 200, 150));
}

TEST_F(QtPanels, TheFormThatHoldsTheKeyboardIsTheActiveOne) {
  ASSERT_TRUE(sim::ProcessUntil([&] { return Panel->Active(); }, 2000)) << "the shown panel did not take the keyboard";
  EXPECT_FALSE(Main->Active());
  Main->SetFocus();
  ASSERT_TRUE(sim::ProcessUntil([&] { return Main->Active(); }, 2000));
  EXPECT_FALSE(Panel->Active());
  Panel->SetFocus();
  ASSERT_TRUE(sim::ProcessUntil([&] { return Panel->Active(); }, 2000));
  EXPECT_FALSE(Main->Active());
}

// Brought to the front, a tool panel that does not stay on top stays below
// one that does; both stay above the main window's own surface.
TEST_F(QtPanels, AStayOnTopPanelStaysAboveOneThatDoesNot) {
  auto* tool = new TForm(Main);
  tool->SetBorderStyle(bsSizeToolWin);
  tool->SetPosition(poDesigned);
  tool->SetBounds(Main->ClientOrigin().X + 100, Main->ClientOrigin().Y + 80, 200, 150);
  tool->Show();
  ASSERT_EQ(tool->Host(), Main);
  QWidget* client = vclqt::HostOf(Main)->Client();
  QWidget* toolFrame = vclqt::HostOf(tool)->Outer();
  ASSERT_TRUE(sim::ProcessUntil([&] { return toolFrame->isVisible(); }));
  tool->SetFocus();
  sim::ProcessUntil([&] { return tool->Active(); });
  const QObjectList order = client->children();  // bottom first
  EXPECT_LT(order.indexOf(toolFrame), order.indexOf(Frame()));
  const QImage shot = client->grab().toImage();
  // Where the two overlap, the stay-on-top panel's frame shows.
  EXPECT_EQ(shot.pixel(239, 100), Frame()->palette().color(QPalette::Shadow).rgb());
  delete tool;
}

TEST_F(QtPanels, AScreenReaderSeesAWindowWithTheTitle) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Frame());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Window);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Panel title"));
  Panel->SetCaption("Another title");
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Another title"));
}

}  // namespace
