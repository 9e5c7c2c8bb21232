#pragma once
#include <array>

class QComboBox;

namespace media {
class TFilter;
class TSysDevEnum;
}  // namespace media

namespace channels {

// How devices are bound to the four channels: every device list shows the
// names of all devices found at start-up, and the default selection binds
// device k to channel k + 1 when there are one to four devices. With none, or
// with five or more, no channel is bound. The binding never changes later,
// and it names a device, not a position: each list item stands for the
// device it was enumerated from (its device path, bus and serial, or its name
// and place among devices of that name), so unplugging one camera never moves
// another into its channel.
class DeviceBinding {
 public:
  using Lists = std::array<QComboBox*, 4>;

  static void FillDeviceLists(const media::TSysDevEnum& devices, const Lists& lists);
  static void SelectDefaults(int deviceCount, const Lists& lists);
  static bool IsBound(const QComboBox* list);
  // Stores the moniker of the device the list's selected item stands for in
  // the capture source; it binds to that device, or to nothing once it is
  // gone.
  static void SourceFromBinding(const media::TSysDevEnum& devices, const QComboBox* list, media::TFilter& source);
  // Whether the device the selected item stands for is connected now.
  static bool DevicePresent(const media::TSysDevEnum& devices, const QComboBox* list);
};

}  // namespace channels
