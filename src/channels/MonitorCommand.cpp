#include "channels/MonitorCommand.h"

#include <QPushButton>

#include "channels/ChannelContext.h"
#include "channels/ChannelResume.h"
#include "channels/ChannelsLog.h"
#include "channels/ChannelSet.h"
#include "channels/DeviceBinding.h"
#include "channels/PreviewPath.h"
#include "media/TASFWriter.h"
#include "media/TFilter.h"
#include "media/TFilterGraph.h"
#include "platform/Application.h"

namespace channels {

void MonitorCommand::playBtnClick() {
  resume_.ForgetAll();
  try {
    for (int n = 1; n <= 4; ++n) {
      const QComboBox* list = context_.deviceLists[n - 1];
      if (!DeviceBinding::IsBound(list)) continue;
      if (!DeviceBinding::DevicePresent(context_.devices(), list)) {
        qCInfo(lcChannels, "channel %d: its camera is not connected; the channel stays dark", n);
        TakeDown(channels_[n]);
        continue;
      }
      StartPreview(channels_[n]);
      qCInfo(lcChannels, "channel %d: monitoring", n);
      resume_.SetIntent(n, ChannelResume::Intent::Preview);
    }
  } catch (const std::exception& e) {
    // The message the user sees is fixed; the cause goes to the log.
    qCWarning(lcChannels, "monitoring failed: %s", e.what());
    platform::Application::ShowMessage(kFailureText, context_.mainWindow);
  } catch (...) {
    qCWarning(lcChannels, "monitoring failed");
    platform::Application::ShowMessage(kFailureText, context_.mainWindow);
  }
}

// As the start's first steps: whatever the channel showed or recorded ends.
void MonitorCommand::TakeDown(Channel& c) {
  c.graph->ResetGraph();
  c.writer->SetFilterGraph(nullptr);
  c.graph->SetActive(false);
}

void MonitorCommand::StartPreview(Channel& c) {
  TakeDown(c);
  DeviceBinding::SourceFromBinding(context_.devices(), context_.deviceLists[c.number - 1], *c.filter);
  c.graph->SetActive(true);
  // Channel 2 previews without its grabber, which stays in the graph unconnected.
  RenderPreview(c, c.number != 2);
  c.graph->Play();
  context_.recBtn->setText(QStringLiteral("开始录像"));
}

}  // namespace channels
