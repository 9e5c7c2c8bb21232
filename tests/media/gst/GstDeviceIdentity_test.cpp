/*
 * Checks that GstDeviceIdentity can tell whether a device found now is the one a channel was bound
 * to, and that its stored form survives a save and a load. V4l2 builds identities that name the
 * device by a property and add a bus path and a serial. Named builds identities that give only a
 * display name and an occurrence. A table of cases checks SameDevice in both directions. A second
 * test round-trips an identity through MemoryStream, then builds a version-1 record by hand with
 * no bus path or serial, and checks that it loads and still matches.
 */
#include "media/gst/GstDeviceIdentity.h"

#include <gtest/gtest.h>

#include <ostream>

#include "media/framework/MemoryStream.h"

namespace {

using media::MemoryStream;
using media::S_OK;
using media::gst::GstDeviceIdentity;

// Builds an identity keyed by device.path; an empty bus or serial stands for one the stored
// binding never recorded.
GstDeviceIdentity V4l2(const std::string& path, const std::string& bus, const std::string& serial) {
  GstDeviceIdentity id;
  id.provider = "GstV4l2Device";
  id.key = "device.path";
  id.value = path;
  id.displayName = "USB Camera";
  id.busPath = bus;
  id.serial = serial;
  return id;
}

// Leaves key and value empty, so only provider, display name and occurrence are left to tell
// devices apart.
GstDeviceIdentity Named(const std::string& name, std::uint32_t occurrence) {
  GstDeviceIdentity id;
  id.provider = "GstOtherDevice";
  id.displayName = name;
  id.occurrence = occurrence;
  return id;
}

// Whether a device found now is the one a channel was bound to: the naming
// property and, where both state them, bus path and serial must agree; a
// device that states no naming property is told by name and occurrence.
struct SameCase {
  // name becomes the instance's test name through the generator given to INSTANTIATE_TEST_SUITE_P.
  const char* name;
  GstDeviceIdentity bound, found;
  bool same;
};
// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const SameCase& c, std::ostream* out) { *out << c.name; }

class IdentityMatch : public ::testing::TestWithParam<SameCase> {};

TEST_P(IdentityMatch, TellsTheBoundDeviceFromOthers) {
  EXPECT_EQ(GetParam().bound.SameDevice(GetParam().found), GetParam().same);
  // Both directions are checked, because a rule that held only one way would depend on which side
  // was stored.
  EXPECT_EQ(GetParam().found.SameDevice(GetParam().bound), GetParam().same) << "not symmetric";
}

const SameCase kSameCases[] = {
    {"all_agree", V4l2("/dev/video0", "pci-0:usb-0:1", "A1"), V4l2("/dev/video0", "pci-0:usb-0:1", "A1"), true},
    {"another_camera_got_the_number", V4l2("/dev/video0", "pci-0:usb-0:1", "A1"),
     V4l2("/dev/video0", "pci-0:usb-0:2", "B2"), false},
    {"same_port_other_serial", V4l2("/dev/video0", "pci-0:usb-0:1", "A1"), V4l2("/dev/video0", "pci-0:usb-0:1", "B2"),
     false},
    {"stored_without_bus_or_serial", V4l2("/dev/video0", "", ""), V4l2("/dev/video0", "pci-0:usb-0:1", "A1"), true},
    {"other_path", V4l2("/dev/video0", "", ""), V4l2("/dev/video1", "", ""), false},
    {"same_name_same_occurrence", Named("Cam", 1), Named("Cam", 1), true},
    {"same_name_other_occurrence", Named("Cam", 0), Named("Cam", 1), false},
    {"other_provider", Named("Cam", 0),
     [] {
       // Copies the Cam/0 identity and changes only its provider, so provider alone must make the
       // difference.
       auto id = Named("Cam", 0);
       id.provider = "GstThirdDevice";
       return id;
     }(),
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, IdentityMatch, ::testing::ValuesIn(kSameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GstDeviceIdentity, SavesAndLoadsBusAndSerialAndStillLoadsTheFirstVersion) {
  const GstDeviceIdentity id = V4l2("/dev/video2", "pci-0000:00:14.0-usb-0:3:1.0", "Maker_Cam_0042");
  MemoryStream out;
  ASSERT_EQ(id.Save(out), S_OK);
  // StoredSize must equal the exact number of bytes Save wrote.
  EXPECT_EQ(out.Bytes().size(), id.StoredSize());
  MemoryStream in(out.Bytes());
  GstDeviceIdentity loaded;
  ASSERT_EQ(GstDeviceIdentity::Load(in, loaded), S_OK);
  EXPECT_EQ(loaded.busPath, id.busPath);
  EXPECT_EQ(loaded.serial, id.serial);
  EXPECT_TRUE(loaded.SameDevice(id));
  // The load must stop exactly at the end of the record, neither before nor after it.
  EXPECT_EQ(in.Position(), out.Bytes().size()) << "read past or short of the stored form";

  // Version 1: provider, key, value, display name, occurrence; nothing after.
  std::vector<std::uint8_t> v1 = {1, 0, 0, 0};
  // Appends a text as a four-byte length, lowest byte first, then its bytes; "device.path" has 11
  // characters, so it gives 11,0,0,0 followed by those 11 characters.
  const auto text = [&v1](const std::string& t) {
    for (int i = 0; i < 4; ++i) v1.push_back(static_cast<std::uint8_t>(t.size() >> (8 * i)));
    v1.insert(v1.end(), t.begin(), t.end());
  };
  // Texts follow the leading version word 1,0,0,0 in the order provider, key, value, display name.
  for (const std::string& t : {id.provider, id.key, id.value, id.displayName}) text(t);
  // The 32-bit occurrence, zero, ends the record; a version-1 record has no bus path or serial.
  v1.insert(v1.end(), {0, 0, 0, 0});
  MemoryStream old(v1);
  GstDeviceIdentity first;
  ASSERT_EQ(GstDeviceIdentity::Load(old, first), S_OK);
  EXPECT_TRUE(first.busPath.empty());
  // The loader reads only version 1's fields and does not look for a bus path that isn't there.
  EXPECT_EQ(old.Position(), v1.size());
  // Matches because an identity with no bus or serial compares on path alone, as the
  // stored_without_bus_or_serial case shows.
  EXPECT_TRUE(first.SameDevice(id)) << "a binding stored before bus paths were kept finds its camera";
}

}  // namespace
