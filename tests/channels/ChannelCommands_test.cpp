/*
 * Drives the channel controls through ChannelFixture: the play and record buttons, a busy camera,
 * a disk that fills while recording, and mouse and popup-menu commands on video windows.
 * UseCameras() takes the cameras as text lines, where a trailing [busy] marks one that fails.
 * Active(n) reports channel n, and shown collects the messages shown to the user. Recording tests
 * create the 录像 folder first and pump the event loop so files get written before a stop.
 */
#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>

#include "media/TVideoWindow.h"
#include "media/TVideoWindowPopup.h"
#include "channels/WindowCommands.h"
#include <QAction>

#include "ChannelFixture.h"
#include "support/EventLoop.h"
#include "support/LogRecorder.h"
#include "channels/ChannelsLog.h"
#include "channels/MonitorCommand.h"
#include "channels/RecordCommand.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"

namespace {

TEST(RecordingFile, IsNamedAfterTheMinuteInTheChannelFolder) {
  const QDateTime at(QDate(2009, 7, 5), QTime(14, 7, 59));
  // The name is built from the folder, 录像 and #channel, then the bracketed two-digit year, month
  // and day, then hour and minute. Seconds are dropped, so 14:07:59 gives 14时07分.
  EXPECT_EQ(channels::RecordCommand::RecordingFile("/d/监控", 2, at), "/d/监控/录像/#2/[09年07月05日]14时07分.asf");
  // A trailing slash on the folder is kept, which gives a doubled slash.
  EXPECT_EQ(channels::RecordCommand::RecordingFile("/a/", 4, QDateTime(QDate(2010, 12, 31), QTime(0, 0))),
            "/a//录像/#4/[10年12月31日]00时00分.asf");
}

TEST_F(ChannelFixture, MonitorStartsEveryBoundChannel) {
  // Two cameras bind channels 1 and 2, while channel 3 has none and stays inactive.
  UseCameras("A\nB\n");
  recBtn->setText("x");
  control->playBtnClick();
  EXPECT_TRUE(Active(1));
  EXPECT_TRUE(Active(2));
  EXPECT_FALSE(Active(3));
  EXPECT_EQ(recBtn->text(), "开始录像");
  EXPECT_TRUE(shown.messages().empty());
}

TEST_F(ChannelFixture, NoBoundChannelLeavesTheCaptionAndShowsNothing) {
  UseCameras("");
  recBtn->setText("x");
  control->playBtnClick();
  // With nothing bound, the caption is left as it was.
  EXPECT_EQ(recBtn->text(), "x");
  EXPECT_TRUE(shown.messages().empty());
}

struct BusyCase {
  const char* name;
  std::string cameras;
  bool channel1Active;
  bool channel2Active;
};

class BusyCamera : public ChannelFixture, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyCamera, ShowsTheFixedMessageOnceAndStopsThere) {
  UseCameras(GetParam().cameras);
  LogRecorder log(lcChannels());
  control->playBtnClick();
  ASSERT_EQ(shown.messages().size(), 1u);
  EXPECT_EQ(shown.messages()[0], channels::MonitorCommand::kFailureText);
  // The fixed message does not say why; the log does.
  const auto lines = log.Lines();
  const bool told = std::any_of(lines.begin(), lines.end(), [](const LogRecorder::Line& l) {
    return l.type == QtWarningMsg && l.text.find("monitoring failed: The requested resource is in use.") == 0;
  });
  EXPECT_TRUE(told) << "no warning with the cause in quadrovia.channels";
  // The failing channel stays as far as it got (active, not running); the
  // channels after it are not touched.
  EXPECT_EQ(Active(1), GetParam().channel1Active);
  EXPECT_EQ(Active(2), GetParam().channel2Active);
}

// In first_busy, channel 1 fails and stays active and channel 2 is never started. In second_busy,
// channel 1 runs and channel 2 fails while active.
INSTANTIATE_TEST_SUITE_P(Cases, BusyCamera,
                         ::testing::Values(BusyCase{"first_busy", "A [busy]\nB\n", true, false},
                                           BusyCase{"second_busy", "A\nB [busy]\n", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelFixture, RecordWithoutActiveChannelsOnlyCreatesTheFolders) {
  UseCameras("A\n");
  platform::FileSystem::CreateDirectory(dir.File("录像"));
  // With no channel active, pressing record only makes folders #1 to #4 under 录像 and keeps the
  // caption.
  control->recBtnClick();
  for (int n = 1; n <= 4; ++n)
    EXPECT_TRUE(platform::FileSystem::DirectoryExists(dir.Path() + "/录像/#" + std::to_string(n) + "/"));
  EXPECT_EQ(recBtn->text(), "开始录像");
}

TEST_F(ChannelFixture, RecordThenStopWritesAFileAndLeavesEveryChannelInactive) {
  UseCameras("A\nB\n");
  platform::FileSystem::CreateDirectory(dir.File("录像"));
  control->playBtnClick();
  control->recBtnClick();
  ASSERT_TRUE(shown.messages().empty()) << shown.messages()[0];
  EXPECT_EQ(recBtn->text(), "停止录像");
  // 1.5 s of event loop lets each channel write its recording before the stop.
  PumpFor(1500);
  control->recBtnClick();
  EXPECT_TRUE(shown.messages().empty());
  EXPECT_EQ(recBtn->text(), "开始录像");
  EXPECT_FALSE(Active(1));
  EXPECT_FALSE(Active(2));
  for (int n = 1; n <= 2; ++n) {
    // Exactly one .asf file is expected per channel after one record and stop.
    const auto files = QDir(QString::fromStdString(dir.Path() + "/录像/#" + std::to_string(n))).entryList({"*.asf"});
    EXPECT_EQ(files.size(), 1) << "channel " << n;
  }
}


// A disk that fills while three channels record: one message names every
// channel, its reason and its file; the caption returns, the channels keep
// their live view, and the next press records afresh into files of their
// own beside the ones that stopped.
class WriteFailure : public ChannelFixture {
 protected:
  void TearDown() override {
    // Failures set on OutputFile are process-wide, so they are cleared before the fixture's own
    // teardown.
    platform::OutputFile::FailWritesForTesting(0);
    platform::OutputFile::FailCreateForTesting(0);
    ChannelFixture::TearDown();
  }
  QStringList Files(int n) {
    // The list is sorted by name, and value(0) gives an empty string when the folder has no file.
    return QDir(QString::fromStdString(dir.Path() + "/录像/#" + std::to_string(n))).entryList({"*.asf"}, QDir::Files, QDir::Name);
  }
};

TEST_F(WriteFailure, AFullDiskStopsTheRecordingsWithOneMessageAndTheCaptionReturns) {
  UseCameras("A\nB\nC\n");
  platform::FileSystem::CreateDirectory(dir.File("录像"));
  control->playBtnClick();
  control->recBtnClick();
  ASSERT_EQ(recBtn->text(), "停止录像");
  PumpFor(1500);
  // Every write from now on fails with ENOSPC; the message may take up to 8 s to appear.
  platform::OutputFile::FailWritesForTesting(ENOSPC);
  ASSERT_TRUE(PumpUntil([&] { return !shown.messages().empty(); }, 8000));
  // The extra loop time shows that all three failures still end in one message.
  PumpFor(1500);
  ASSERT_EQ(shown.messages().size(), 1u);
  const std::string& text = shown.messages()[0];
  for (int n = 1; n <= 3; ++n) {
    const std::string file = dir.Path() + "/录像/#" + std::to_string(n) + "/" + Files(n).value(0).toStdString();
    // Each channel's part reads 通道n录像已停止：磁盘空间不足。 followed on the next line by the full path of its
    // file.
    EXPECT_NE(text.find("通道" + std::to_string(n) + "录像已停止：磁盘空间不足。\n" + file), std::string::npos) << text;
  }
  EXPECT_EQ(recBtn->text(), "开始录像");
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Active(n)) << "channel " << n << " keeps its live view";

  platform::OutputFile::FailWritesForTesting(0);
  control->recBtnClick();
  EXPECT_EQ(recBtn->text(), "停止录像");
  PumpFor(1000);
  control->recBtnClick();
  EXPECT_EQ(shown.messages().size(), 1u);
  // The second recording made new files beside the stopped ones, giving two per channel.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Files(n).size(), 2) << "channel " << n;
}

TEST_F(WriteFailure, ADiskFullAtTheStartIsToldAtOnce) {
  UseCameras("A\n");
  platform::FileSystem::CreateDirectory(dir.File("录像"));
  control->playBtnClick();
  // Here the file cannot even be created, so the failure is told soon after the press rather than
  // after writes fail.
  platform::OutputFile::FailCreateForTesting(ENOSPC);
  control->recBtnClick();
  ASSERT_TRUE(PumpUntil([&] { return !shown.messages().empty(); }, 3000));
  // rfind at 0 checks that the message starts with the channel's reason and its folder, up to the
  // bracket of the file name.
  EXPECT_EQ(shown.messages()[0].rfind("通道1录像已停止：磁盘空间不足。\n" + dir.Path() + "/录像/#1/[", 0), 0u)
      << shown.messages()[0];
  EXPECT_EQ(recBtn->text(), "开始录像");
  EXPECT_TRUE(Active(1));
}

}  // namespace

namespace {

TEST_F(ChannelFixture, DoubleClickTogglesFullScreenOfThatWindow) {
  UseCameras("A\n");
  control->playBtnClick();
  media::TVideoWindow& window = *control->Channels()[1].videoWindow;
  const QPointF at(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton, {}, {});
  // Press, release, double-click, release is the sequence sent here, ending with a second release
  // after the double-click.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&window, &press);
  QCoreApplication::sendEvent(&window, &release);
  QCoreApplication::sendEvent(&window, &dbl);
  QCoreApplication::sendEvent(&window, &release);
  EXPECT_TRUE(window.FullScreen());
  // In full screen, the channel's panel switches its skin section to PROGRESSV.
  EXPECT_EQ(control->Channels()[1].panel->property("skinSection").toString(), "PROGRESSV");
}

}  // namespace

namespace {

TEST_F(ChannelFixture, PropertiesItemIsEnabledOnlyOnAnActiveWindow) {
  UseCameras("A\n");
  control->playBtnClick();
  auto& windows = control->Windows();
  // Record() stores which window the popup was opened on; channel 2 has no camera and so is
  // inactive.
  media::TVideoWindowPopup::Record(control->PopupMenu(), control->Channels()[2].videoWindow);
  windows.PopupMenuPopup();
  EXPECT_FALSE(windows.PropertiesItem()->isEnabled());
  windows.N1Click();  // "停止" on an inactive window does nothing
  EXPECT_TRUE(Active(1));
  // Opened on the active channel 1, the properties item is enabled and N1Click stops that channel.
  media::TVideoWindowPopup::Record(control->PopupMenu(), control->Channels()[1].videoWindow);
  windows.PopupMenuPopup();
  EXPECT_TRUE(windows.PropertiesItem()->isEnabled());
  windows.N1Click();
  EXPECT_FALSE(Active(1));
}

}  // namespace

namespace {

// Input forwarded from the renderer window arrives as two plain presses.
TEST_F(ChannelFixture, TwoQuickPressesCountAsADoubleClick) {
  UseCameras("A\n");
  media::TVideoWindow& window = *control->Channels()[1].videoWindow;
  const QPointF at(10, 10);
  // No double-click event is sent; two press-and-release pairs in a row are enough.
  for (int i = 0; i < 2; ++i) {
    QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
  }
  EXPECT_TRUE(window.FullScreen());
}

}  // namespace
