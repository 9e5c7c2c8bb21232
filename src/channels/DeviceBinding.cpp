/*
 * Fills the four device lists from the enumerator and chooses the default selections. It maps a
 * list's selected index back to an enumerated device, for presence checks and for the capture
 * source's moniker. The link is the index: item i of every list is device i of the enumeration.
 */
#include "channels/DeviceBinding.h"

#include <QComboBox>

#include "media/TFilter.h"
#include "media/TSysDevEnum.h"

namespace channels {

void DeviceBinding::FillDeviceLists(const media::TSysDevEnum& devices, const Lists& lists) {
  for (int i = 0; i < static_cast<int>(devices.CountDevices()); ++i) {
    const QString name = QString::fromStdString(devices.DeviceRecord(i).FriendlyName);
    for (QComboBox* list : lists) list->addItem(name);
  }
  SelectDefaults(static_cast<int>(devices.CountDevices()), lists);
}

void DeviceBinding::SelectDefaults(int count, const Lists& lists) {
  // For example, with five devices every list keeps all five names but has index -1, so IsBound is
  // false for each channel.
  if (count == 0 || count > 4) {
    for (QComboBox* list : lists) list->setCurrentIndex(-1);
    return;
  }
  for (int n = 0; n < 4; ++n) {
    if (n < count) {
      lists[n]->setCurrentIndex(n);
    } else {
      // With two devices, lists 3 and 4 are emptied, so their channels stay unbound.
      lists[n]->clear();
      lists[n]->setCurrentText(QString());
    }
  }
}

// A null list counts as unbound.
bool DeviceBinding::IsBound(const QComboBox* list) { return list && list->currentIndex() != -1; }

void DeviceBinding::SourceFromBinding(const media::TSysDevEnum& devices, const QComboBox* list,
                                      media::TFilter& source) {
  source.BaseFilter().StoreMoniker(devices.EnumeratedMoniker(list->currentIndex()));
}

bool DeviceBinding::DevicePresent(const media::TSysDevEnum& devices, const QComboBox* list) {
  return IsBound(list) && devices.IsPresent(list->currentIndex());
}

}  // namespace channels
