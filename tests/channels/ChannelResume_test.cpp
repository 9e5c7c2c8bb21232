#include "channels/ChannelResume.h"

#include <QDir>
#include <QFileInfo>
#include <ostream>

#include "ChannelFixture.h"
#include "channels/RecordCommand.h"
#include "channels/WindowCommands.h"
#include "media/TVideoWindow.h"
#include "media/TVideoWindowPopup.h"
#include "platform/FileSystem.h"
#include "support/EventLoop.h"

namespace {

using Intent = channels::ChannelResume::Intent;

// Cameras that drop off and come back, with the once-a-second recheck held
// and stepped by the test.
class Resume : public ChannelFixture {
 protected:
  void Start(const std::string& cameras, bool record) {
    UseCameras(cameras);
    control->Resume().HoldTimer(true);
    platform::FileSystem::CreateDirectory(dir.File("录像"));
    control->playBtnClick();
    if (record) control->recBtnClick();
    ASSERT_TRUE(shown.messages().empty()) << shown.messages()[0];
    PumpFor(700);  // some frames into the files
  }
  // Takes the camera's line out of the file until the channel is down.
  void Unplug(const std::string& remaining, int channel) {
    dir.Write("cams.txt", remaining);
    ASSERT_TRUE(PumpUntil([&] { return control->Resume().Waiting(channel); }, 3000)) << "the loss was not seen";
  }
  void Tick() { control->Resume().Timer().Tick(); }
  QStringList Files(int n) {
    return QDir(QString::fromStdString(dir.Path() + "/录像/#" + std::to_string(n)))
        .entryList({"*.asf"}, QDir::Files, QDir::Name);
  }
  qint64 SizeOf(int n, const QString& file) {
    return QFileInfo(QString::fromStdString(dir.Path() + "/录像/#" + std::to_string(n) + "/") + file).size();
  }
};

struct ComeBackCase {
  const char* name;
  bool record;
};
void PrintTo(const ComeBackCase& c, std::ostream* out) { *out << c.name; }

class ComeBack : public Resume, public ::testing::WithParamInterface<ComeBackCase> {};

// The channel goes down at the loss (the file ends complete there), waits
// while the camera is away, and starts again as it was at the first recheck
// after it is back: live view, or recording into a second file.
TEST_P(ComeBack, AChannelWhoseCameraReturnsStartsAgainAsItWas) {
  Start("A\nB\n", GetParam().record);
  const Intent intent = GetParam().record ? Intent::Record : Intent::Preview;
  EXPECT_EQ(control->Resume().IntentOf(2), intent);
  Unplug("A\n", 2);
  EXPECT_FALSE(Active(2));
  EXPECT_TRUE(Active(1)) << "the other camera goes on";
  control->Resume().HoldTimer(false);
  EXPECT_TRUE(control->Resume().Timer().Enabled()) << "nothing rechecks";
  control->Resume().HoldTimer(true);

  Tick();
  EXPECT_FALSE(Active(2)) << "started while its camera is away";
  EXPECT_TRUE(control->Resume().Waiting(2));

  dir.Write("cams.txt", "A\nB\n");
  Tick();
  EXPECT_TRUE(Active(2));
  EXPECT_FALSE(control->Resume().Waiting(2));
  EXPECT_EQ(control->Resume().IntentOf(2), intent);
  EXPECT_FALSE(control->Resume().Timer().Enabled()) << "rechecks with nothing waiting";
  EXPECT_TRUE(shown.messages().empty());
  PumpFor(700);
  EXPECT_EQ(control->Recording().Records(2), GetParam().record);
  if (!GetParam().record) return;
  EXPECT_EQ(recBtn->text(), "停止录像");
  const QStringList files = Files(2);
  ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
  EXPECT_GT(SizeOf(2, files[0]), 0);
  EXPECT_EQ(Files(1).size(), 1) << "the channel that kept its camera got a new file";
}

INSTANTIATE_TEST_SUITE_P(Modes, ComeBack,
                         ::testing::Values(ComeBackCase{"live_view", false}, ComeBackCase{"recording", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  bool record;
  void (*stop)(Resume& test);
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class UserStop : public Resume, public ::testing::WithParamInterface<StopCase> {
 public:
  void StopFromPopup(int n) {
    media::TVideoWindowPopup::Record(control->PopupMenu(), control->Channels()[n].videoWindow);
    control->Windows().N1Click();
  }
  void PressRecord() { control->recBtnClick(); }
  void PressMonitor() { control->playBtnClick(); }
};

// What the user stopped while the camera was away stays stopped when it
// returns.
TEST_P(UserStop, NeverResumesByItself) {
  Start("A\nB\n", GetParam().record);
  Unplug("A\n", 2);
  GetParam().stop(*this);
  dir.Write("cams.txt", "A\nB\n");
  Tick();
  EXPECT_FALSE(Active(2));
  EXPECT_FALSE(control->Resume().Waiting(2));
  EXPECT_EQ(control->Resume().IntentOf(2), Intent::None);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UserStop,
    ::testing::Values(StopCase{"stop_on_its_window", false,
                               [](Resume& t) { static_cast<UserStop&>(t).StopFromPopup(2); }},
                      StopCase{"stop_recording", true, [](Resume& t) { static_cast<UserStop&>(t).PressRecord(); }},
                      StopCase{"fresh_monitor", false, [](Resume& t) { static_cast<UserStop&>(t).PressMonitor(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
