/*
 * Tests TTrayIcon on a form set as the application's main form, with FakeShell standing in for the
 * desktop. Reports reach the icon through shell.Send, which delivers them at once to the callback
 * message of the registered icon, so a test must put the icon in the tray (ShowIcon) before
 * reporting. Event handlers append to `log`. Behaviour that depends on time, such as deferred
 * clicks, icon cycling and mouse exit, is observed by pumping the event loop past the 40 ms
 * double-click time or until a condition holds. The taskbar-created message is reset around each
 * test, so it is settled against that test's shell.
 */
#include "tray/TTrayIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ApplicationWindow.h"
#include "support/FakeShell.h"
#include "platform/MessageWindow.h"
#include "tray/TImageList.h"
#include "tray/TPopupMenu.h"
#include "tray/TTrayIconHandler.h"

#include "support/EventLoop.h"

using namespace tray;
using namespace platform;

namespace {

// Fills a 16×16 pixmap, so icons of different colours have different cache keys, which the tests
// compare.
QIcon Solid(Qt::GlobalColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// A main form with TTrayIcon on it, a fake shell, and a log of the events.
class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The message is cached once settled, and resetting it makes this test settle it against its
    // own shell.
    ResetTaskbarCreatedMsgForTesting();
    // A short double-click time, so that PumpFor(150) always outlasts it.
    shell.doubleClickTime = 40;
    ApplicationWindow::SetMainForm(&form);
    icon = std::make_unique<TTrayIcon>(&form);
    icon->OnMouseDown = [this](TTrayIcon*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    icon->OnMouseUp = [this](TTrayIcon*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    icon->OnClick = [this](TTrayIcon*) { log.push_back("click"); };
  }
  void TearDown() override {
    // The icon is destroyed before the main form is cleared. ShowMainForm is put back because one
    // test switches it off.
    icon.reset();
    ApplicationWindow::SetMainForm(nullptr);
    ApplicationWindow::SetShowMainForm(true);
    ResetTaskbarCreatedMsgForTesting();
  }

  // The handle of the shared tray window, read from the icon's own record.
  HWND Window() const { return icon->NotifyData().hWnd; }
  // Reports go through the shell, so they arrive only while the icon is registered with a callback
  // message.
  void Report(LPARAM message) { shell.Send(Window(), icon->TrayId(), message); }
  // Puts the icon in the tray, as the program's designer values do.
  void ShowIcon() {
    icon->SetIconVisible(true);
    ASSERT_TRUE(shell.HasIcon(Window(), icon->TrayId()));
  }
  // Joins the log with spaces for comparison with the table strings.
  std::string Log() const {
    std::string joined;
    for (const auto& e : log) joined += (joined.empty() ? "" : " ") + e;
    return joined;
  }
  const NOTIFYICONDATA& LastNotify() {
    // The returned reference points into `calls`, which the next LastNotify call replaces.
    calls = shell.NotifyCalls();
    return calls.back().data;
  }

  FakeShell shell;
  QWidget form;
  std::unique_ptr<TTrayIcon> icon;
  std::vector<std::string> log;
  std::vector<FakeShell::Call> calls;
};

TEST_F(TrayIconTest, RecordForTheShell) {
  ShowIcon();
  const NOTIFYICONDATA& data = LastNotify();
  EXPECT_EQ(calls.back().message, NIM_ADD);
  // Size, window, id, flags and callback message are the values the add hands to the shell.
  EXPECT_EQ(data.cbSize, 488u);
  EXPECT_EQ(data.hWnd, SharedTrayHandler()->WindowHandle());
  // The id is the icon's address, so live icons on the shared window never share one.
  EXPECT_EQ(data.uID, reinterpret_cast<WPARAM>(icon.get()));
  EXPECT_EQ(data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(data.uCallbackMessage, 2048u);
}

// --- clicks ------------------------------------------------------------------

constexpr LPARAM kWait = -1;  // let the double-click time pass

struct ClickRow {
  const char* name;
  bool dblClickHandler;
  std::vector<LPARAM> reports;
  const char* atOnce;  // the log right after the reports
  const char* later;   // the log after the double-click time
};
void PrintTo(const ClickRow& row, std::ostream* os) { *os << row.name; }

class TrayIconClicks : public TrayIconTest, public ::testing::WithParamInterface<ClickRow> {};

// Reports run synchronously. A kWait entry pumps 150 ms, which is longer than the 40 ms
// double-click time.
TEST_P(TrayIconClicks, EventsInOrder) {
  ShowIcon();
  // Set only for the rows that test deferred clicks.
  if (GetParam().dblClickHandler) icon->OnDblClick = [this](TTrayIcon*) { log.push_back("dblclick"); };
  for (LPARAM report : GetParam().reports) {
    if (report == kWait)
      PumpFor(150);
    else
      Report(report);
  }
  EXPECT_EQ(Log(), GetParam().atOnce);
  // The second pump lets any deferred click fire before the log is read again.
  PumpFor(150);
  EXPECT_EQ(Log(), GetParam().later);
}

// Without OnDblClick, a click fires on the release, before OnMouseUp. With OnDblClick, the click
// waits out the double-click time, and a double click cancels it. After a long press that time has
// already passed by the release, so the click fires at once.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconClicks,
    ::testing::Values(
        ClickRow{"ClickWithoutDblClickFiresOnReleaseBeforeMouseUp", false, {WM_LBUTTONDOWN, WM_LBUTTONUP},
                 "down click up", "down click up"},
        ClickRow{"DoubleClickWithoutDblClickFiresOneClick", false,
                 {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, "down click up up", "down click up up"},
        ClickRow{"ClickWithDblClickWaitsForTheDoubleClickTime", true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, "down up",
                 "down up click"},
        ClickRow{"DoubleClickWithDblClickFiresNoClick", true,
                 {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, "down up dblclick up",
                 "down up dblclick up"},
        ClickRow{"LongPressWithDblClickFiresOnTheLateRelease", true, {WM_LBUTTONDOWN, kWait, WM_LBUTTONUP},
                 "down click up", "down click up"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonRow {
  const char* name;
  LPARAM down, up;
  TMouseButton button;
  TShiftState element;
};
void PrintTo(const ButtonRow& row, std::ostream* os) { *os << row.name; }

class TrayIconButtons : public TrayIconTest, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(TrayIconButtons, ReportButtonShiftAndCursor) {
  ShowIcon();
  // Shift is held throughout, so each event's set is ssShift plus the flag of the pressed button.
  shell.keysDown[VK_SHIFT] = true;
  std::vector<std::tuple<TMouseButton, TShiftState, int, int>> seen;
  auto record = [&](TTrayIcon* sender, TMouseButton b, TShiftState s, int x, int y) {
    EXPECT_EQ(sender, icon.get());
    seen.emplace_back(b, s, x, y);
  };
  icon->OnMouseDown = record;
  icon->OnMouseUp = record;
  Report(GetParam().down);
  shell.cursor = {7, 9};  // read when each report is handled
  Report(GetParam().up);
  const TShiftState shift = ssShift | GetParam().element;
  ASSERT_EQ(seen.size(), 2u);
  // The cursor is read when each report is handled: the down sees the default 100,200, and the up
  // sees the 7,9 set in between.
  EXPECT_EQ(seen[0], std::make_tuple(GetParam().button, shift, 100, 200));
  EXPECT_EQ(seen[1], std::make_tuple(GetParam().button, shift, 7, 9));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconButtons,
    ::testing::Values(ButtonRow{"Left", WM_LBUTTONDOWN, WM_LBUTTONUP, TMouseButton::mbLeft, ssLeft},
                      ButtonRow{"Right", WM_RBUTTONDOWN, WM_RBUTTONUP, TMouseButton::mbRight, ssRight},
                      ButtonRow{"Middle", WM_MBUTTONDOWN, WM_MBUTTONUP, TMouseButton::mbMiddle, ssMiddle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, DisabledIgnoresTheMouseButNotBalloons) {
  ShowIcon();
  TPopupMenu menu;
  menu.addAction("item");
  // A menu is attached, so a right press would show it if the disabled icon still reacted.
  icon->SetPopupMenu(&menu);
  icon->OnDblClick = [this](TTrayIcon*) { log.push_back("dblclick"); };
  icon->OnMouseMove = [this](TTrayIcon*, TShiftState, int, int) { log.push_back("move"); };
  icon->OnBalloonHintShow = [this](TTrayIcon*) { log.push_back("show"); };
  icon->OnBalloonHintHide = [this](TTrayIcon*) { log.push_back("hide"); };
  icon->OnBalloonHintTimeout = [this](TTrayIcon*) { log.push_back("timeout"); };
  icon->OnBalloonHintClick = [this](TTrayIcon*) { log.push_back("balloonclick"); };
  // Disabled before the reports, so only the four balloon notifications may reach the log.
  icon->SetEnabled(false);
  for (LPARAM m : std::initializer_list<LPARAM>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN,
                   WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, NIN_BALLOONSHOW, NIN_BALLOONHIDE, NIN_BALLOONTIMEOUT,
                   NIN_BALLOONUSERCLICK})
    Report(m);
  // Long enough for any deferred click to have fired, so its absence is proven.
  PumpFor(120);
  EXPECT_EQ(Log(), "show hide timeout balloonclick");
  EXPECT_FALSE(menu.isVisible());
}

TEST_F(TrayIconTest, EnterOnFirstMoveExitWhenTheCursorLeaves) {
  ShowIcon();
  icon->OnMouseMove = [this](TTrayIcon*, TShiftState, int x, int y) {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  icon->OnMouseEnter = [this](TTrayIcon*) { log.push_back("enter"); };
  icon->OnMouseExit = [this](TTrayIcon*) { log.push_back("exit"); };
  // Switched on before the first move, which yields enter ahead of that move.
  icon->SetWantEnterExitEvents(true);
  Report(WM_MOUSEMOVE);
  Report(WM_MOUSEMOVE);
  PumpFor(60);  // the cursor stays where it moved last: no exit
  EXPECT_EQ(Log(), "enter move 100,200 move 100,200");
  // Moving the cursor away with no report must still bring exit, so the test waits for it in the
  // loop.
  shell.cursor = {300, 300};
  ASSERT_TRUE(PumpUntil([&] { return log.back() == "exit"; }));
  // A further pause checks that exit is given only once.
  PumpFor(60);
  EXPECT_EQ(Log(), "enter move 100,200 move 100,200 exit");
}

// --- popup -------------------------------------------------------------------

TEST_F(TrayIconTest, RightButtonOpensTheMenuFromTheTrayWindow) {
  ShowIcon();
  TPopupMenu menu;
  menu.addAction("item");
  icon->SetPopupMenu(&menu);
  // Cleared so the search finds only the foreground call made for this report.
  shell.ClearCalls();
  // A right press opens the menu at once, with the icon as its popup component.
  Report(WM_RBUTTONDOWN);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.PopupComponent(), icon.get());
  const auto foreground = std::find_if(shell.calls.begin(), shell.calls.end(),
                                       [](const auto& c) { return c.name == "SetForegroundWindow"; });
  ASSERT_NE(foreground, shell.calls.end());
  // The menu is brought up through the tray's message window handle, not through a widget.
  EXPECT_EQ(foreground->handle, Window());
  menu.hide();
}

TEST_F(TrayIconTest, DoubleClickChoosesTheDefaultItemUnlessLeftPopup) {
  ShowIcon();
  TPopupMenu menu;
  QAction* other = menu.addAction("other");
  QAction* preferred = menu.addAction("preferred");
  menu.setDefaultAction(preferred);
  int chosen = 0, others = 0;
  QObject::connect(preferred, &QAction::triggered, [&] { ++chosen; });
  QObject::connect(other, &QAction::triggered, [&] { ++others; });
  icon->SetPopupMenu(&menu);
  Report(WM_LBUTTONDBLCLK);
  // Without LeftPopup, a double click triggers the menu's default action.
  EXPECT_EQ(chosen, 1);
  icon->LeftPopup = true;
  Report(WM_LBUTTONDBLCLK);
  // With LeftPopup set, a double click triggers no action at all.
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(others, 0);
  Report(WM_LBUTTONDOWN);  // LeftPopup opens the menu on the left button
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

TEST_F(TrayIconTest, RemovedMenuIsForgotten) {
  auto menu = std::make_unique<TPopupMenu>();
  icon->SetPopupMenu(menu.get());
  menu.reset();
  // Destroying the menu clears the icon's reference to it.
  EXPECT_EQ(icon->PopupMenu(), nullptr);
  Report(WM_RBUTTONDOWN);  // nothing to open, nothing to crash
}

// --- tip and icon ------------------------------------------------------------

struct TipRow {
  const char* name;
  QString hint;
  bool showHint;
  std::string tip;
};
void PrintTo(const TipRow& row, std::ostream* os) { *os << row.name; }

class TrayIconTips : public TrayIconTest, public ::testing::WithParamInterface<TipRow> {};

TEST_P(TrayIconTips, TipIsAtMost127BytesAndZeroFilled) {
  ShowIcon();
  icon->SetShowHint(GetParam().showHint);
  icon->SetHint(GetParam().hint);
  // The last notify call, made by SetHint, must be a modify that carries the tip.
  const NOTIFYICONDATA& data = LastNotify();
  EXPECT_EQ(calls.back().message, NIM_MODIFY);
  EXPECT_EQ(std::string(data.szTip), GetParam().tip);
  // Every byte from the end of the text to the end of the field, terminator included, must be
  // zero.
  for (std::size_t i = GetParam().tip.size(); i < sizeof data.szTip; ++i) ASSERT_EQ(data.szTip[i], 0) << i;
}

const QString kCamera = QString::fromUtf8("摄像");  // 6 bytes in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconTips,
    ::testing::Values(TipRow{"Short", "Quadrovia", true, "Quadrovia"},
                      TipRow{"Exactly127", QString(127, 'a'), true, std::string(127, 'a')},
                      TipRow{"LongIsCut", QString(200, 'b'), true, std::string(127, 'b')},
                      TipRow{"Empty", "", true, ""}, TipRow{"ShowHintOff", "Quadrovia", false, ""},
                      // 21 pairs are 126 bytes; the next character would be cut in two.
                      TipRow{"MultiByteNotCutInTwo", kCamera.repeated(30), true, kCamera.repeated(21).toStdString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, IconIsHandedOverWithEveryCall) {
  const QIcon red = Solid(Qt::red);
  // Set before the add, so the add already carries the icon.
  icon->SetIcon(red);
  ShowIcon();
  const NOTIFYICONDATA& data = LastNotify();
  ASSERT_NE(data.hIcon, nullptr);
  // hIcon is compared with the set icon by cache key, and an empty icon gives a null hIcon.
  EXPECT_EQ(data.hIcon->cacheKey(), red.cacheKey());
  icon->SetIcon(QIcon());
  EXPECT_EQ(LastNotify().hIcon, nullptr);
}

struct IndexRow {
  const char* name;
  int listSize;  // -1: no list
  int set;
  int index;
};
void PrintTo(const IndexRow& row, std::ostream* os) { *os << row.name; }

class TrayIconIndex : public TrayIconTest, public ::testing::WithParamInterface<IndexRow> {};

TEST_P(TrayIconIndex, IndexRule) {
  ShowIcon();
  TImageList list;
  const Qt::GlobalColor colors[] = {Qt::red, Qt::green, Qt::blue};
  // A listSize of -1 adds nothing and attaches no list.
  for (int i = 0; i < GetParam().listSize; ++i) list.Add(Solid(colors[i]));
  if (GetParam().listSize >= 0) icon->SetIconList(&list);
  // Before SetIconIndex, the index is -1 with an empty list and 0 otherwise.
  EXPECT_EQ(icon->IconIndex(), GetParam().listSize == 0 ? -1 : 0);
  shell.ClearCalls();
  // Rows: 1 in a 3-icon list is kept; 7 is cut to the last index, 2; -2 is kept; any value on an
  // empty list gives -1; with no list the index stays 0.
  icon->SetIconIndex(GetParam().set);
  EXPECT_EQ(icon->IconIndex(), GetParam().index);
  if (GetParam().listSize >= 0) EXPECT_EQ(icon->Icon().cacheKey(), list.GetIcon(GetParam().index).cacheKey());
  // The shell receives the icon now shown, or null when there is none, in a modify.
  EXPECT_EQ(LastNotify().hIcon ? LastNotify().hIcon->cacheKey() : 0, icon->Icon().isNull() ? 0 : icon->Icon().cacheKey());
  EXPECT_EQ(calls.back().message, NIM_MODIFY);
}

INSTANTIATE_TEST_SUITE_P(Table, TrayIconIndex,
                         ::testing::Values(IndexRow{"InRange", 3, 1, 1}, IndexRow{"PastTheEndIsTheLast", 3, 7, 2},
                                           IndexRow{"EmptyListGivesMinusOne", 0, 5, -1},
                                           IndexRow{"NegativeIsKept", 3, -2, -2},
                                           IndexRow{"NoListGivesZero", -1, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, RemovedListIsForgottenAndTheIndexReset) {
  auto list = std::make_unique<TImageList>();
  list->Add(Solid(Qt::red));
  list->Add(Solid(Qt::green));
  icon->SetIconList(list.get());
  icon->SetIconIndex(1);
  list.reset();
  EXPECT_EQ(icon->IconList(), nullptr);
  // Deleting the list clears the reference and sets the index back to 0, even though 1 was chosen.
  EXPECT_EQ(icon->IconIndex(), 0);
}

TEST_F(TrayIconTest, CycleShowsEachIconAndAnnouncesTheNextIndex) {
  ShowIcon();
  TImageList list;
  for (auto c : {Qt::red, Qt::green, Qt::blue}) list.Add(Solid(c));
  icon->SetIconList(&list);
  std::vector<int> next, shown;
  icon->OnCycle = [&](TTrayIcon* sender, int nextIndex) {
    next.push_back(nextIndex);
    // Records which list entry is shown when OnCycle fires, for comparison with the announced next
    // index.
    for (int i = 0; i < list.Count(); ++i)
      if (sender->Icon().cacheKey() == list.GetIcon(i).cacheKey()) shown.push_back(i);
  };
  // A 15 ms interval; the test waits for four steps.
  icon->SetCycleInterval(15);
  icon->SetCycleIcons(true);
  ASSERT_TRUE(PumpUntil([&] { return next.size() >= 4; }));
  icon->SetCycleIcons(false);
  // Each step shows index i and announces (i + 1) mod 3: shown 0,1,2,0 with next 1,2,0,1.
  EXPECT_EQ(std::vector<int>(next.begin(), next.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(TrayIconTest, ZeroCycleIntervalNeverSteps) {
  int steps = 0;
  icon->OnCycle = [&](TTrayIcon*, int) { ++steps; };
  // The interval is still 0 here, so enabling the cycle schedules nothing.
  icon->SetCycleIcons(true);
  PumpFor(80);
  EXPECT_EQ(steps, 0);
  icon->SetCycleInterval(10);  // applies CycleIcons again: the cycle starts
  ASSERT_TRUE(PumpUntil([&] { return steps > 0; }));
}

// --- shell restart -----------------------------------------------------------

struct RestartRow {
  const char* name;
  bool visible;
  long version;
  bool presentAfter;
};
void PrintTo(const RestartRow& row, std::ostream* os) { *os << row.name; }

class TrayIconRestart : public TrayIconTest, public ::testing::WithParamInterface<RestartRow> {};

TEST_P(TrayIconRestart, VisibleIconIsAddedAgain) {
  shell.version = GetParam().version;
  ResetTaskbarCreatedMsgForTesting();
  auto late = std::make_unique<TTrayIcon>(&form);  // settles the message with this version
  late->SetIconVisible(true);
  // Added first, then left shown or removed as the row says, so the shell has seen the icon either
  // way.
  late->SetIconVisible(GetParam().visible);
  // The tray forgets every icon and broadcasts TaskbarCreated. In these rows a visible icon comes
  // back unless the version is -1, for which the message settles to 0.
  shell.RestartTray();
  EXPECT_EQ(shell.HasIcon(late->NotifyData().hWnd, late->TrayId()), GetParam().presentAfter);
  // The restart does not change IconVisible.
  EXPECT_EQ(late->IconVisible(), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(Table, TrayIconRestart,
                         ::testing::Values(RestartRow{"VisibleComesBack", true, 0x00060000, true},
                                           RestartRow{"RemovedStaysAbsent", false, 0x00060000, false},
                                           RestartRow{"ShellThatCannotAnnounce", true, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, WithoutATrayEveryCallFailsHarmlessly) {
  shell.trayPresent = false;
  // Each tray call answers false while no tray is present.
  EXPECT_FALSE(icon->AddTrayIcon());
  // The failed add still leaves IconVisible true.
  EXPECT_TRUE(icon->IconVisible());
  EXPECT_FALSE(icon->RefreshTrayIcon());
  EXPECT_FALSE(icon->RemoveTrayIcon());
}

// --- main form ---------------------------------------------------------------

TEST_F(TrayIconTest, MinimizingSendsTheFormToTheTray) {
  icon->MinimizeToTray = true;
  // Not in the tray yet, so the minimize itself must add the icon.
  ASSERT_FALSE(icon->IconVisible());
  form.show();
  form.setWindowState(form.windowState() | Qt::WindowMinimized);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(shell.IsWindowVisible(ApplicationWindow::Window())) << "the taskbar button is gone";
  EXPECT_TRUE(icon->IconVisible());
  EXPECT_TRUE(shell.HasIcon(Window(), icon->TrayId()));
}

TEST_F(TrayIconTest, WithoutMinimizeToTrayMinimizingLeavesTheFormAlone) {
  form.show();
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(form.isVisible());
  // MinimizeToTray is off by default, so the form stays shown and no icon is added.
  EXPECT_FALSE(shell.HasIcon(Window(), icon->TrayId()));
}

TEST_F(TrayIconTest, MinimizeHandlerTakesTheMinimizeOnTheOwnerWindow) {
  icon->MinimizeToTray = true;
  int handled = 0;
  icon->OnMinimizeToTray = [&](TTrayIcon*) { ++handled; };
  form.show();
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_EQ(handled, 1) << "the owner procedure stops the minimize, so no second road runs";
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(shell.HasIcon(Window(), icon->TrayId()));
}

// Without a notification area a concealed form could not be brought back:
// both roads leave it minimized in the window list, and once a tray has come
// and holds the icon, minimizing goes to the tray again.
struct NoTrayRow {
  const char* name;
  bool ownerHandler;
};
void PrintTo(const NoTrayRow& row, std::ostream* os) { *os << row.name; }

class TrayIconWithoutTray : public TrayIconTest, public ::testing::WithParamInterface<NoTrayRow> {};

TEST_P(TrayIconWithoutTray, MinimizingLeavesTheFormInTheWindowListUntilATrayComes) {
  int handled = 0;
  if (GetParam().ownerHandler) icon->OnMinimizeToTray = [&](TTrayIcon*) { ++handled; };
  icon->MinimizeToTray = true;
  // No tray: the add made by SetIconVisible fails, so the icon is not in the shell.
  shell.trayPresent = false;
  icon->SetIconVisible(true);
  form.show();
  form.setWindowState(Qt::WindowMinimized);
  // The minimize is left alone: the form stays listed and minimized, and the handler is not
  // called.
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isMinimized());
  EXPECT_TRUE(shell.IsWindowVisible(ApplicationWindow::Window())) << "the taskbar button stays";
  EXPECT_EQ(handled, 0);

  // Restored before the tray comes, so the next minimize is a fresh one.
  form.setWindowState(Qt::WindowNoState);
  shell.trayPresent = true;
  // The broadcast makes the icon, still marked visible, be added again.
  shell.RestartTray();
  ASSERT_TRUE(shell.HasIcon(Window(), icon->TrayId()));
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(form.isVisible());
  // Now the minimize conceals the form, through the handler when there is one.
  EXPECT_EQ(handled, GetParam().ownerHandler ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, TrayIconWithoutTray,
                         ::testing::Values(NoTrayRow{"ApplicationMinimized", false},
                                           NoTrayRow{"OwnerWindowMinimize", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, ATrayThatCameWithoutAnnouncingItselfGetsTheIconAtTheMinimize) {
  icon->MinimizeToTray = true;
  shell.trayPresent = false;
  icon->SetIconVisible(true);
  shell.trayPresent = true;  // no broadcast: the icon is still missing
  form.show();
  // The minimize adds the missing icon itself and then conceals the form.
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(shell.HasIcon(Window(), icon->TrayId()));
  EXPECT_FALSE(form.isVisible());
}

struct RestoreRow {
  const char* name;
  Qt::WindowState before;
};
void PrintTo(const RestoreRow& row, std::ostream* os) { *os << row.name; }

class TrayIconRestore : public TrayIconTest, public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(TrayIconRestore, ComesBackVisibleInFrontInItsEarlierState) {
  icon->MinimizeToTray = true;
  // Set before show, so the form first appears in the row's state.
  form.setWindowState(GetParam().before);
  form.show();
  // Minimized on top of the earlier state, which the restore must bring back.
  form.setWindowState(form.windowState() | Qt::WindowMinimized);
  ASSERT_FALSE(form.isVisible());
  // Cleared so that the last recorded call is the restore's own.
  shell.ClearCalls();
  icon->RestoreMainForm();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isMinimized());
  EXPECT_EQ(form.isMaximized(), GetParam().before == Qt::WindowMaximized);
  ASSERT_FALSE(shell.calls.empty());
  // Restoring ends by bringing the form itself to the front.
  EXPECT_EQ(shell.calls.back().name, "SetForegroundWindow");
  EXPECT_EQ(shell.calls.back().window, &form);
}

INSTANTIATE_TEST_SUITE_P(Table, TrayIconRestore,
                         ::testing::Values(RestoreRow{"Normal", Qt::WindowNoState},
                                           RestoreRow{"Maximized", Qt::WindowMaximized}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, RestoreOfAMinimizedFormShowsItNormal) {
  form.show();
  form.setWindowState(Qt::WindowMinimized);
  icon->RestoreMainForm();
  EXPECT_TRUE(form.isVisible());
  // The form was only minimized, and restoring clears its state to normal.
  EXPECT_EQ(form.windowState(), Qt::WindowNoState);
}

TEST_F(TrayIconTest, WithoutAMainFormRestoreAndConcealDoNothing) {
  ApplicationWindow::SetMainForm(nullptr);
  form.show();
  // With no main form, neither call touches the form.
  icon->ConcealMainForm();
  EXPECT_TRUE(form.isVisible());
  form.hide();
  icon->RestoreMainForm();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TrayIconTest, StartupAnswerFalseKeepsTheFormHidden) {
  // OnStartup may veto showing the main form, and Loaded applies the answer.
  icon->OnStartup = [](TTrayIcon*, bool& show) { show = false; };
  icon->SetIconVisible(true);
  form.show();
  icon->Loaded();
  EXPECT_FALSE(ApplicationWindow::ShowMainForm());
  // Loaded turns ShowMainForm off and hides the form that was already shown.
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TrayIconTest, LoadedAddsOnceAndAsksForTheClassicMessages) {
  icon->SetIconVisible(true);
  shell.ClearCalls();
  icon->Loaded();
  // Without an OnStartup handler, the main form is still to be shown.
  EXPECT_TRUE(ApplicationWindow::ShowMainForm());
  calls = shell.NotifyCalls();
  // Three shell calls, in this order: modify, add, set-version.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].message, NIM_MODIFY);
  EXPECT_EQ(calls[1].message, NIM_ADD);
  EXPECT_FALSE(calls[1].result) << "the icon is there already";
  EXPECT_EQ(calls[2].message, NIM_SETVERSION);
  // The version field is left at 0.
  EXPECT_EQ(calls[2].data.uVersion, 0u);
  EXPECT_TRUE(calls[2].result);
}

TEST_F(TrayIconTest, DestructionTakesTheIconAwayAndUnhooks) {
  ShowIcon();
  const HWND window = Window();
  const WPARAM id = icon->TrayId();
  icon->MinimizeToTray = true;
  // The destructor removes the icon and, as the last user, releases the shared handler.
  icon.reset();
  EXPECT_FALSE(shell.HasIcon(window, id));
  EXPECT_EQ(SharedTrayHandler(), nullptr);
  form.show();
  form.setWindowState(Qt::WindowMinimized);  // no hook left to send it to the tray
  EXPECT_TRUE(form.isVisible());
  // A restarted tray does not bring back a destroyed icon.
  shell.RestartTray();
  EXPECT_FALSE(shell.HasIcon(window, id));
}

TEST_F(TrayIconTest, OwnerDestroyedFirstIsHarmless) {
  auto owner = std::make_unique<QWidget>();
  auto* onOwner = new TTrayIcon(owner.get());
  onOwner->SetIconVisible(true);
  const HWND window = onOwner->NotifyData().hWnd;
  const WPARAM id = onOwner->TrayId();
  owner.reset();  // destroys the component with it
  // Its destructor, run along with the owner's, still removed the icon.
  EXPECT_FALSE(shell.HasIcon(window, id));
}

}  // namespace
