/*
 * Tests ElementFactory against the live GStreamer registry. When an element is missing, Make
 * returns null, and the text of the next media error names the element and the package that holds
 * it. Installed elements leave that text empty, and PackageOf maps element names to their
 * packages.
 */
#include "media/gst/ElementFactory.h"

#include <gmock/gmock.h>

#include "media/MediaErrors.h"
#include "media/framework/ErrorCauses.h"
#include "media/gst/GstTestKit.h"

namespace {

using namespace media;
using media::gst::ElementFactory;

// Takes an installed element out of the registry for one test, as if its
// plugin package were not installed, and puts it back afterwards.
class UninstalledElement {
 public:
  // The reference from the lookup keeps the feature alive while it is out of the registry. If the
  // element was never installed, feature_ stays null and nothing is removed or restored.
  explicit UninstalledElement(const char* name)
      : feature_(gst_registry_lookup_feature(gst_registry_get(), name)) {
    if (feature_) gst_registry_remove_feature(gst_registry_get(), feature_);
  }
  ~UninstalledElement() {
    if (!feature_) return;
    gst_registry_add_feature(gst_registry_get(), feature_);
    gst_object_unref(feature_);
    // Clears the causes recorded while the element was missing, so later tests start with none.
    ErrorCauses::ClearForTesting();
  }
  bool Removed() const { return feature_ != nullptr; }

 private:
  GstPluginFeature* feature_;
};

class ElementFactoryTest : public gsttest::BackendTest {};

TEST_F(ElementFactoryTest, AnUninstalledElementIsNamedWithItsPackageInTheErrorsThatFollow) {
  UninstalledElement encoder("avenc_wmv2");
  ASSERT_TRUE(encoder.Removed()) << "the WMV encoder is installed for the tests";
  EXPECT_EQ(ElementFactory::Make("avenc_wmv2"), nullptr);
  // The expected message below names the element once, so a repeated miss must not add a second
  // cause.
  EXPECT_EQ(ElementFactory::Make("avenc_wmv2"), nullptr) << "a second miss adds nothing";
  try {
    CheckMediaResult(E_FAIL);
    FAIL() << "no exception";
  } catch (const EDirectShowException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unspecified error. The GStreamer element \"avenc_wmv2\" is missing: install the Debian package "
              "gstreamer1.0-libav. ($80004005).");
  }
}

TEST_F(ElementFactoryTest, InstalledElementsLeaveTheMessagesAsTheyWere) {
  GstElement* queue = ElementFactory::Make("queue");
  ASSERT_NE(queue, nullptr);
  // Sinks the floating reference and drops it, so the element is freed.
  gst_object_unref(gst_object_ref_sink(queue));
  EXPECT_EQ(ErrorCauses::Text(), "");
}

TEST(ElementFactoryPackages, NamesThePackageOfEachElementTheProgramMakes) {
  const std::pair<const char*, const char*> cases[] = {
      {"avenc_wmv2", "gstreamer1.0-libav"},     {"asfmux", "gstreamer1.0-plugins-bad"},
      {"asfdemux", "gstreamer1.0-plugins-ugly"}, {"videoconvert", "gstreamer1.0-plugins-base"},
      {"v4l2src", "gstreamer1.0-plugins-good"},  {"capsfilter", "libgstreamer1.0-0"},
  };
  for (const auto& [element, package] : cases) EXPECT_EQ(ElementFactory::PackageOf(element), package) << element;
  // An element with no known package falls back to a text that names plugins-good.
  EXPECT_THAT(ElementFactory::PackageOf("unheard_of"), ::testing::HasSubstr("gstreamer1.0-plugins-good"));
}

}  // namespace
