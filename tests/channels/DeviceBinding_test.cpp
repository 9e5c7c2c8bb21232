#include "channels/DeviceBinding.h"

#include <gst/gst.h>

#include "ChannelFixture.h"
#include "media/InterfaceCast.h"
#include "media/TFilter.h"
#include "media/gst/GstCaptureFilter.h"

namespace {

struct BindingCase {
  const char* name;
  std::string cameras;
  std::array<int, 4> selected;  // ItemIndex of each list
  std::array<int, 4> items;     // item count of each list
};

class DefaultSelection : public ChannelFixture, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(DefaultSelection, BindsDeviceKToChannelKPlusOneForOneToFourDevices) {
  UseCameras(GetParam().cameras);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(lists[n]->currentIndex(), GetParam().selected[n]) << "list " << n + 1;
    EXPECT_EQ(lists[n]->count(), GetParam().items[n]) << "list " << n + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DefaultSelection,
    ::testing::Values(BindingCase{"none", "", {-1, -1, -1, -1}, {0, 0, 0, 0}},
                      BindingCase{"one", "A\n", {0, -1, -1, -1}, {1, 0, 0, 0}},
                      BindingCase{"three", "A\nB\nC\n", {0, 1, 2, -1}, {3, 3, 3, 0}},
                      BindingCase{"four", "A\nB\nC\nD\n", {0, 1, 2, 3}, {4, 4, 4, 4}},
                      BindingCase{"five_bind_none", "A\nB\nC\nD\nE\n", {-1, -1, -1, -1}, {5, 5, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelFixture, SameNamesStayInEnumerationOrder) {
  UseCameras("Twin\nTwin\n");
  EXPECT_EQ(lists[0]->itemText(0), "Twin");
  EXPECT_EQ(lists[1]->itemText(1), "Twin");
  EXPECT_EQ(lists[0]->currentIndex(), 0);
  EXPECT_EQ(lists[1]->currentIndex(), 1);
}

}  // namespace

namespace {

std::string CameraOf(channels::Channel& c) {
  auto filter = std::dynamic_pointer_cast<media::gst::GstCaptureFilter>(media::InterfaceCast<media::IBaseFilter>(*c.filter));
  if (!filter || !filter->Source()) return "";
  gchar* name = nullptr;
  // A camera without controls is a bin around the camera proper.
  GstElement* camera = filter->Source();
  if (!g_object_class_find_property(G_OBJECT_GET_CLASS(camera), "camera-name"))
    camera = gst_bin_get_by_name(GST_BIN(camera), "camera");
  else
    gst_object_ref(camera);
  g_object_get(camera, "camera-name", &name, nullptr);
  gst_object_unref(camera);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// After an unplug the positions behind the camera shift; each channel still
// gets the camera its list item stood for, and the channel of the missing
// one stays dark, without a message and without another camera in it.
TEST_F(ChannelFixture, EachChannelBindsTheCameraItsListNamesOrNone) {
  UseCameras("A\nB\nC\nD\n");
  dir.Write("cams.txt", "A\nC\nD\n");
  control->playBtnClick();
  EXPECT_TRUE(shown.messages().empty()) << shown.messages()[0];
  EXPECT_FALSE(Active(2));
  const std::array<std::string, 5> expected{"", "A", "", "C", "D"};
  for (int n : {1, 3, 4}) {
    ASSERT_TRUE(Active(n)) << "channel " << n;
    EXPECT_EQ(CameraOf(control->Channels()[n]), expected[n]) << "channel " << n;
  }

  dir.Write("cams.txt", "Twin\n");  // a new camera in B's old place is not B
  control->playBtnClick();
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Active(n)) << "channel " << n;
  EXPECT_TRUE(shown.messages().empty());
}

}  // namespace
