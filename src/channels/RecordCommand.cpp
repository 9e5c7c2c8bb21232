/*
 * Starts and stops recording on active channels, naming each file by its channel folder and the
 * minute given by now_. A write error while a graph still plays marks that channel failed,
 * downgrades its resume intent to live view, queues a message and arms a single-shot timer.
 * ReportFailures then shows all queued messages in one box. Channel 1 carries the on-screen mark
 * and sets the record button's text. The button text itself is the recording state that
 * recBtnClick reads.
 */
#include "channels/RecordCommand.h"

#include <QPushButton>

#include "channels/ChannelContext.h"
#include "channels/ChannelResume.h"
#include "channels/ChannelSet.h"
#include "channels/ChannelsLog.h"
#include "channels/PreviewPath.h"
#include "media/TASFWriter.h"
#include "media/TFilterGraph.h"
#include "media/TVMRBitmap.h"
#include "media/TVideoWindow.h"
#include "media/framework/FileResults.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"

namespace channels {
namespace {

const QString kStart = QStringLiteral("开始录像");
const QString kStop = QStringLiteral("停止录像");
// Silver is the colour key: silver pixels of the overlay are transparent.
const media::COLORREF kSilver = media::gdi::RGB(192, 192, 192);
const media::COLORREF kRed = media::gdi::RGB(255, 0, 0);

// Maps a write result to a reason text; any result not matched here gets the last, general text.
const char* Reason(media::HRESULT result) {
  if (result == media::STG_E_MEDIUMFULL) return "磁盘空间不足";
  if (result == media::HRESULT_FROM_WIN32(media::ERROR_PATH_NOT_FOUND)) return "录像文件夹不存在";
  if (result == media::HRESULT_FROM_WIN32(media::ERROR_FILE_NOT_FOUND)) return "录像文件或其文件夹已被删除";
  if (result == media::E_ACCESSDENIED) return "没有写入录像文件夹的权限";
  if (result == media::HRESULT_FROM_WIN32(media::ERROR_WRITE_PROTECT)) return "磁盘是只读的";
  return "无法写入磁盘，磁盘可能已被移除";
}

}  // namespace

std::string RecordCommand::ChannelFolder(const std::string& savePath, int channel) {
  // For example, savePath "/data" and channel 3 give "/data/录像/#3/".
  return savePath + "/录像/#" + std::to_string(channel) + "/";
}

RecordCommand::RecordCommand(ChannelSet& channels, ChannelContext& context, ChannelResume& resume, Clock now,
                             int gatherMs)
    : channels_(channels), context_(context), resume_(resume), now_(std::move(now)) {
  // Single-shot with a gatherMs delay, so failures that arrive close together end up in one
  // message.
  reportTimer_.setSingleShot(true);
  reportTimer_.setInterval(gatherMs);
  QObject::connect(&reportTimer_, &QTimer::timeout, [this] { ReportFailures(); });
  for (int n = 1; n <= 4; ++n)
    channels_[n].graph->OnGraphErrorStillPlaying = [this, n](media::TFilterGraph&, media::HRESULT result) {
      WriteFailed(n, result);
    };
}

std::string RecordCommand::StoppedText(int channel, media::HRESULT result, const std::string& file) {
  return "通道" + std::to_string(channel) + "录像已停止：" + Reason(result) + "。\n" + file;
}

bool RecordCommand::Records(int n) const {
  const Channel& c = channels_[n];
  // The writer points at this graph only between StartRecording and a stop or a take-down, which
  // set it to null. A failed run counts as not recording.
  return c.graph->Active() && c.writer->FilterGraph() == c.graph.get() && !failed_[n];
}

std::string RecordCommand::RecordingFile(const std::string& savePath, int channel, const QDateTime& at) {
  // Minute resolution: two starts of one channel within the same minute get the same file name.
  const QString stamp = at.toString(QStringLiteral("[yy年MM月dd日]hh时mm分"));
  return ChannelFolder(savePath, channel) + stamp.toStdString() + ".asf";
}

void RecordCommand::recBtnClick() {
  // The button's text is the state: kStop means recording is on, so this click stops all channels.
  if (context_.recBtn->text() == kStop) {
    StopAllChannels();
    resume_.ForgetAll();
    context_.recBtn->setText(kStart);
    return;
  }
  for (int n = 1; n <= 4; ++n) {
    const std::string folder = ChannelFolder(context_.savePath, n);
    // Folders are created for all four channels, including inactive ones.
    if (!platform::FileSystem::DirectoryExists(folder)) platform::FileSystem::CreateDirectory(folder);
  }
  for (int n = 1; n <= 4; ++n) {
    // Only channels with an active graph, that is, those being monitored, start recording; if none
    // is active, the button text stays as it is.
    if (!channels_[n].graph->Active()) continue;
    StartRecording(channels_[n]);
    resume_.SetIntent(n, ChannelResume::Intent::Record);
  }
}

void RecordCommand::StartRecording(Channel& c) {
  // Cleared so that a failure from an earlier run does not hide this run from Records.
  failed_[c.number] = false;
  c.graph->ResetGraph();
  c.graph->SetActive(false);
  // The writer gets its file name and graph while the graph is inactive; the graph is then rebuilt
  // with the capture and preview paths.
  c.writer->SetFileName(RecordingFile(context_.savePath, c.number, now_()));
  c.writer->SetFilterGraph(c.graph.get());
  c.graph->SetActive(true);
  RenderCapture(c);
  // false leaves the grabber out of the preview path, as for channel 2's live view.
  RenderPreview(c, false);
  c.graph->Play();
  qCInfo(lcChannels, "channel %d: recording to %s", c.number, c.writer->FileName().c_str());
  // The mark and the button text change only when channel 1 starts recording.
  if (c.number != 1) return;
  OverlayText("●");
  context_.recBtn->setText(kStop);
}

void RecordCommand::StopAllChannels() {
  for (int n = 1; n <= 4; ++n) {
    Channel& c = channels_[n];
    if (!c.graph->Active()) continue;
    // The graph is stopped before it is taken down, and only then does the writer leave it.
    c.graph->Stop();
    c.graph->SetActive(false);
    c.writer->SetFilterGraph(nullptr);
    qCInfo(lcChannels, "channel %d: stopped", n);
  }
}

// The writer's file is gone for this run; the graph, and with it the live
// view, goes on as it is.
void RecordCommand::WriteFailed(int n, media::HRESULT result) {
  // Ignored when the channel is not recording or has already failed, so a second error in the same
  // run is dropped.
  if (!Records(n)) return;
  failed_[n] = true;
  // Its live view goes on; after a loss it comes back as live view only.
  if (resume_.IntentOf(n) == ChannelResume::Intent::Record) resume_.SetIntent(n, ChannelResume::Intent::Preview);
  pendingReports_.push_back(StoppedText(n, result, channels_[n].writer->FileName()));
  qCWarning(lcChannels, "channel %d: recording ended, writing %s failed (0x%08X)", n,
            channels_[n].writer->FileName().c_str(), static_cast<unsigned>(result));
  // The mark is removed through PlaceMark directly, because OverlayText does nothing for an empty
  // text.
  if (n == 1) PlaceMark("");
  bool any = false;
  for (int k = 1; k <= 4; ++k) any = any || Records(k);
  // The button returns to kStart only when no channel still records.
  if (!any) context_.recBtn->setText(kStart);
  // While a box is open, the timer is not restarted here; ReportFailures restarts it after the box
  // closes.
  if (!reporting_) reportTimer_.start();
}

// The message box runs its own loop: failures that come while it is open
// are told in the next one.
void RecordCommand::ReportFailures() {
  if (reporting_ || pendingReports_.empty()) return;
  // Guards against re-entry from the message box's own loop, which can fire the timer again.
  reporting_ = true;
  std::string text;
  // Reports are joined by newlines; for example, two reports A and B give "A\nB".
  for (const std::string& report : pendingReports_) text += (text.empty() ? "" : "\n") + report;
  pendingReports_.clear();
  platform::Application::ShowMessage(text, context_.mainWindow);
  reporting_ = false;
  if (!pendingReports_.empty()) reportTimer_.start();
}

void RecordCommand::OverlayText(const std::string& text) {
  // An empty text does nothing here.
  if (!text.empty()) PlaceMark(text);
}

// An empty text leaves only the transparent ground: the mark is taken away.
void RecordCommand::PlaceMark(const std::string& text) {
  media::TVideoWindow& window = *channels_[1].videoWindow;
  media::TVMRBitmap overlay(&window);
  // The bitmap has the window's size and is filled with the key colour, so everything not drawn
  // over stays transparent.
  overlay.MakeBlankBitmap(window.width(), window.height(), media::gdi::pf24bit, kSilver);
  overlay.SetSourceRect(overlay.Surface().ClipRect());
  overlay.SetOverlayOptions(overlay.OverlayOptions() | media::OverlayBit(media::ooColorKey));
  overlay.SetKeyColor(kSilver);
  media::gdi::TCanvas& canvas = overlay.Surface();
  canvas.Brush.Color = kSilver;
  canvas.Font.Color = kRed;
  canvas.Font.Style = media::gdi::FontStyles(media::gdi::fsBold);
  canvas.Font.Size = 18;
  canvas.Font.Name = "宋体";
  if (!text.empty()) canvas.TextOut(0, 0, text);
  overlay.PlaceOverlay(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, false);
}

}  // namespace channels
