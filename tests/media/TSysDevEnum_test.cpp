/*
 * Drives TSysDevEnum against a FakeMediaPlatform whose device list each test fills and changes.
 * Constructing the enumerator or calling SelectCategory takes a snapshot: CountDevices,
 * DeviceRecord and EnumeratedMoniker answer from it. GetDeviceMoniker enumerates afresh and picks
 * by position, so the two part ways once a device is removed after the snapshot. The tests also
 * cover out-of-range indexes, the 255-byte cut of friendly names, and class id strings that fail
 * to parse.
 */
#include "media/TSysDevEnum.h"

#include <gtest/gtest.h>

#include <QString>

#include "media/RuntimeErrors.h"
#include "media/fakes/FakeMediaPlatform.h"
#include "media/framework/Identifiers.h"

using namespace media;

namespace {

// Answers the fake's id, or 0 when the moniker is null or not a FakeMoniker, so tests can compare
// monikers with the ids that Add returned.
int IdOf(const MonikerPtr& moniker) {
  auto fake = std::dynamic_pointer_cast<FakeMoniker>(moniker);
  return fake ? fake->Id() : 0;
}

// Duplicates are kept as separate records in the order added. The second device's class id string
// is expected to parse into FORMAT_VideoInfo, and a device added without one gets a null CLSID.
TEST(TSysDevEnum, ListsInPlatformOrderWithDuplicatesAndClassIds) {
  FakeMediaPlatform platform;
  platform.devices->Add(u"USB Camera");
  platform.devices->Add(u"Capture Card", u"{05589F80-C356-11CE-BF01-00AA0055595A}");
  platform.devices->Add(u"USB Camera");
  TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(devices.CountDevices(), 3u);
  EXPECT_EQ(devices.DeviceRecord(0).FriendlyName, "USB Camera");
  EXPECT_EQ(devices.DeviceRecord(1).FriendlyName, "Capture Card");
  EXPECT_EQ(devices.DeviceRecord(2).FriendlyName, "USB Camera");
  EXPECT_TRUE(devices.DeviceRecord(0).CLSID.IsNull());
  EXPECT_EQ(devices.DeviceRecord(1).CLSID, FORMAT_VideoInfo);
}

TEST(TSysDevEnum, AnEmptyCategoryOrMissingEnumeratorGivesNoDevices) {
  {
    FakeMediaPlatform platform;
    TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
    EXPECT_EQ(devices.CountDevices(), 0u);
    EXPECT_EQ(devices.GetDeviceMoniker(0), nullptr);
  }
  // The platform of the block above is gone by here, so this enumerator is built with no
  // FakeMediaPlatform alive and must still come up empty rather than throw.
  TSysDevEnum unregistered(CLSID_VideoInputDeviceCategory);
  EXPECT_EQ(unregistered.CountDevices(), 0u);
}

TEST(TSysDevEnum, OutOfRangeRecordRaisesAndOutOfRangeMonikerIsNil) {
  FakeMediaPlatform platform;
  platform.devices->Add(u"Only");
  TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
  // With one device, -1 lies below the range and 1 and 1000 lie past it. The moniker call answers
  // null, while DeviceRecord throws EListError with the index in its message.
  for (int index : {-1, 1, 1000}) {
    EXPECT_EQ(devices.GetDeviceMoniker(index), nullptr) << index;
    try {
      devices.DeviceRecord(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

TEST(TSysDevEnum, MonikersComeByPositionFromAFreshEnumeration) {
  FakeMediaPlatform platform;
  const int a = platform.devices->Add(u"A"), b = platform.devices->Add(u"B"), c = platform.devices->Add(u"C");
  TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
  EXPECT_EQ(IdOf(devices.GetDeviceMoniker(1)), b);

  // A device unplugged after the snapshot shifts the positions behind it.
  platform.devices->Remove(a);
  // CountDevices still reports 3 from the snapshot. Yet GetDeviceMoniker(1) now lands on C,
  // because only B and C are enumerated, and position 2 is past both of them.
  EXPECT_EQ(devices.CountDevices(), 3u);
  EXPECT_EQ(IdOf(devices.GetDeviceMoniker(1)), c);
  EXPECT_EQ(devices.GetDeviceMoniker(2), nullptr);
  // Only a new SelectCategory takes a fresh snapshot, after which B is record 0 of 2.
  devices.SelectCategory(CLSID_VideoInputDeviceCategory);
  EXPECT_EQ(devices.CountDevices(), 2u);
  EXPECT_EQ(devices.DeviceRecord(0).FriendlyName, "B");
}

// What a record stood for stays that device: after an unplug the kept
// moniker of a later record still names its own device, never the one that
// moved into its position, and the unplugged one is reported absent.
TEST(TSysDevEnum, EnumeratedMonikersFollowTheirDeviceNotItsPosition) {
  FakeMediaPlatform platform;
  const int a = platform.devices->Add(u"A"), b = platform.devices->Add(u"B"), c = platform.devices->Add(u"C");
  TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
  platform.devices->Remove(a);
  // A is removed before any call, yet the snapshot's monikers still carry the ids of A, B and C.
  // IsPresent checks the record's own device, not whatever now holds its position.
  EXPECT_EQ(IdOf(devices.EnumeratedMoniker(0)), a);
  EXPECT_EQ(IdOf(devices.EnumeratedMoniker(1)), b);
  EXPECT_EQ(IdOf(devices.EnumeratedMoniker(2)), c);
  EXPECT_FALSE(devices.IsPresent(0));
  EXPECT_TRUE(devices.IsPresent(1));
  EXPECT_TRUE(devices.IsPresent(2));
  for (int index : {-1, 3}) {
    EXPECT_EQ(devices.EnumeratedMoniker(index), nullptr) << index;
    EXPECT_FALSE(devices.IsPresent(index)) << index;
  }
  UnknownPtr filter;
  // Binding the removed device's moniker must fail and leave the out parameter null rather than
  // hand back another device's filter.
  EXPECT_NE(devices.EnumeratedMoniker(0)->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter), S_OK);
  EXPECT_EQ(filter, nullptr) << "an unplugged device binds to nothing";
}

struct NameCase {
  const char* name;
  std::u16string deviceName;
  std::size_t expectedBytes;
};

class FriendlyNameCut : public ::testing::TestWithParam<NameCase> {};

TEST_P(FriendlyNameCut, KeepsAtMost255BytesAndWholeCharacters) {
  FakeMediaPlatform platform;
  platform.devices->Add(GetParam().deviceName);
  TSysDevEnum devices(CLSID_VideoInputDeviceCategory);
  const std::string name = devices.DeviceRecord(0).FriendlyName;
  // The cut stops on a character boundary. For example, 'é' takes two UTF-8 bytes, so 127 of them
  // fill 254 bytes and a 128th would need 256.
  EXPECT_EQ(name.size(), GetParam().expectedBytes);
  // A cut inside a multi-byte sequence would not survive the round trip through QString unchanged.
  EXPECT_EQ(QString::fromStdString(name).toStdString(), name);  // still valid UTF-8
}

INSTANTIATE_TEST_SUITE_P(Names, FriendlyNameCut,
                         ::testing::Values(NameCase{"Ascii300", std::u16string(300, u'x'), 255},
                                           NameCase{"Exactly255", std::u16string(255, u'y'), 255},
                                           // 100 three-byte characters: 85 whole ones fit.
                                           NameCase{"ThreeByteCharacters", std::u16string(100, u'摄'), 255},
                                           // 130 two-byte characters: 127 whole ones fit.
                                           NameCase{"TwoByteCharacters", std::u16string(130, u'é'), 254}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TSysDevEnum, AClassIdThatIsNoIdentifierRaisesWithTheDevicesBeforeIt) {
  FakeMediaPlatform platform;
  platform.devices->Add(u"Good");
  platform.devices->Add(u"Bad", u"not a guid");
  platform.devices->Add(u"After");
  std::unique_ptr<TSysDevEnum> devices;
  // The unparsable class id makes the constructor throw EConvertError, so no enumerator is kept.
  EXPECT_THROW(devices = std::make_unique<TSysDevEnum>(CLSID_VideoInputDeviceCategory), EConvertError);
  platform.devices->Remove(2);
  // With id 2 removed from the platform, construction succeeds over what is left.
  TSysDevEnum reused(CLSID_VideoInputDeviceCategory);
  platform.devices->Add(u"Bad again", u"{1234}");
  // The reselect meets the new bad entry after the two good ones and throws, but the records read
  // before it stay, so CountDevices answers 2.
  EXPECT_THROW(reused.SelectCategory(CLSID_VideoInputDeviceCategory), EConvertError);
  EXPECT_EQ(reused.CountDevices(), 2u);
}

}  // namespace
