/*
 * Builds the four channels and the popup menu on the main window, plus one ChannelContext that the
 * resume, monitor, record and window command objects all hold by reference; the button handlers
 * only forward to those objects. SetBinding must supply the device lists and enumerator before any
 * command reads them through that context. CloseChannels is the step the close query runs.
 */
#include "channels/ChannelControl.h"

#include <QMenu>

#include "channels/ChannelResume.h"
#include "channels/ChannelSet.h"
#include "channels/DeviceBinding.h"
#include "channels/MonitorCommand.h"
#include "channels/RecordCommand.h"
#include "channels/WindowCommands.h"
#include "media/TFilterGraph.h"
#include "media/TVideoWindow.h"
#include "platform/Application.h"

namespace channels {

ChannelControl::ChannelControl(QWidget* mainWindow, const std::array<QFrame*, 4>& panels, QPushButton* recBtn)
    : popupMenu_(std::make_unique<QMenu>(mainWindow)) {
  context_.mainWindow = mainWindow;
  context_.recBtn = recBtn;
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  channels_ = std::make_unique<ChannelSet>(panels, popupMenu_.get());
  // The lambda reads record_ and monitor_ only when it is called. Both are set before the
  // constructor returns, so creating resume_ first is fine.
  resume_ = std::make_unique<ChannelResume>(*channels_, context_, [this](Channel& c, ChannelResume::Intent intent) {
    if (intent == ChannelResume::Intent::Record) record_->StartRecording(c);
    else monitor_->StartPreview(c);
  });
  monitor_ = std::make_unique<MonitorCommand>(*channels_, context_, *resume_);
  record_ = std::make_unique<RecordCommand>(*channels_, context_, *resume_);
  windows_ = std::make_unique<WindowCommands>(*channels_, context_, *popupMenu_, *resume_);
  // Menu items are created after all command objects exist, because the window commands act on the
  // channels and on the resume object.
  windows_->CreateMenuItems();
  ConnectWindows();
}

ChannelControl::~ChannelControl() = default;

void ChannelControl::SetBinding(const std::array<QComboBox*, 4>& deviceLists,
                                std::function<media::TSysDevEnum&()> devices) {
  context_.deviceLists = deviceLists;
  context_.devices = std::move(devices);
}

void ChannelControl::ConnectWindows() {
  for (int n = 1; n <= 4; ++n) {
    media::TVideoWindow& window = *(*channels_)[n].videoWindow;
    // n is captured by value, so each window's click and double-click act on their own channel
    // number.
    window.OnClick = [this, n](media::TVideoWindow&) { platform::Application::RunHandler([this, n] { windows_->VideoWindowClick(n); }); };
    window.OnDblClick = [this, n](media::TVideoWindow&) {
      platform::Application::RunHandler([this, n] { windows_->VideoWindowDblClick(n); });
    };
  }
}

void ChannelControl::playBtnClick() { monitor_->playBtnClick(); }
void ChannelControl::recBtnClick() { record_->recBtnClick(); }
void ChannelControl::sBitBtn2Click() { windows_->sBitBtn2Click(); }

// A channel whose reset fails is still taken down, and the others after it:
// the program is closing, and taking a graph down is what completes its file.
void ChannelControl::CloseChannels() {
  // Intents are forgotten first, so the recheck timer cannot restart a channel that is being taken
  // down for closing.
  resume_->ForgetAll();
  for (int n = 1; n <= 4; ++n) {
    // Lists are indexed from 0 and channels from 1. A channel whose list has no selection has no
    // device and is skipped.
    if (!DeviceBinding::IsBound(context_.deviceLists[n - 1])) continue;
    media::TFilterGraph& graph = *(*channels_)[n].graph;
    platform::Application::RunHandler([&graph] { graph.ResetGraph(); }, context_.mainWindow);
    platform::Application::RunHandler([&graph] { graph.SetActive(false); }, context_.mainWindow);
  }
}

}  // namespace channels
