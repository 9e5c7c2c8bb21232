#pragma once

namespace channels {

class ChannelResume;
class ChannelSet;
struct Channel;
struct ChannelContext;

// The monitor command: rebuilds the graph of every bound channel, in channel
// order, as a preview graph from the capture source to the video window, and
// runs it. Any recording of a channel ends (its writer leaves the graph). The
// first error of any channel ends the whole command with one fixed message;
// channels started before it keep running. A channel whose device is not
// connected now is taken down and left dark, without a message: its list
// names that device, and no other takes its place. What the command starts is
// what the channels resume after losing their camera; nothing else resumes.
class MonitorCommand {
 public:
  static constexpr const char* kFailureText = "开启摄像头时发生错误，请检查摄像头是否已被其他程序开启。";

  MonitorCommand(ChannelSet& channels, ChannelContext& context, ChannelResume& resume)
      : channels_(channels), context_(context), resume_(resume) {}
  void playBtnClick();
  // The steps for one channel; raises on failure.
  void StartPreview(Channel& channel);

 private:
  void TakeDown(Channel& channel);

  ChannelSet& channels_;
  ChannelContext& context_;
  ChannelResume& resume_;
};

}  // namespace channels
