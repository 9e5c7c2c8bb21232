/*
 * Checks that GstMessageTranslator::Translate turns GStreamer bus messages into graph events. The
 * fixture builds a graph that holds a capture filter for a synthetic camera named "Hall" and a
 * test sink, so that messages can be posted from the camera's source element or from the sink's
 * bin. A table of error rows drives a parameterised test. Each row gives the GError domain and
 * code, an optional flow return, the posting filter and whether the graph runs, and the test
 * checks the event code and its parameters. A second test covers end of stream, clock loss, the
 * translator's own graph-event messages, and messages it returns nothing for.
 */
#include "media/gst/GstMessageTranslator.h"

#include "media/framework/EventCodes.h"
#include "media/gst/GstCaptureFilter.h"
#include "media/gst/GstDeviceEnumerator.h"
#include "media/gst/GstTestKit.h"

namespace {

using namespace media;
using namespace media::gst;

// A pipeline holding a capture device filter and a plain filter, to post
// messages from.
class GstMessageTranslatorTest : public gsttest::BackendTest {
 protected:
  // The camera file gets its line before the probe, because probing lists only the lines the file
  // holds at that moment. Video sources are matched by display name; if several are named "Hall",
  // the last one wins.
  void SetUp() override {
    BackendTest::SetUp();
    cameras.Write("Hall\n");
    DeviceRef device;
    for (auto& d : GstDeviceEnumerator::ProbeVideoSources())
      if (TakeString(gst_device_get_display_name(d.get())) == "Hall") device = d;
    // Without a matching device the test stops here, before any filter is added to the graph.
    ASSERT_TRUE(device);
    camera = GstCaptureFilter::Make(device.get(), u"Hall");
    graph->AddFilter(camera, u"Filter1");
    graph->AddFilter(other, u"Writer");
  }

  // Messages "from the camera" come from the capture filter's source element, which sits inside
  // the filter. Messages from the other filter come from the sink's whole bin.
  GstObject* InCamera() const { return GST_OBJECT(camera->Source()); }
  GstObject* InOther() const { return GST_OBJECT(other->Bin()); }

  // When flow is not GST_FLOW_OK, a "details" structure carrying "flow-return" rides along with
  // the error, as in the formats_do_not_agree row. Otherwise the message has no details at all.
  static MessageRef Error(GstObject* from, GQuark domain, gint code, GstFlowReturn flow = GST_FLOW_OK) {
    GError* error = g_error_new_literal(domain, code, "failed");
    GstStructure* details = flow == GST_FLOW_OK ? nullptr
                                                : gst_structure_new("details", "flow-return", GST_TYPE_FLOW_RETURN,
                                                                    flow, nullptr);
    // The message takes ownership of details but keeps its own copy of the GError, so the caller
    // still frees error.
    MessageRef message = MessageRef::Adopt(gst_message_new_error_with_details(from, error, "debug", details));
    g_error_free(error);
    return message;
  }

  // Declared before the graph and filters, so the camera variable points at this file before they
  // are built and still points at it while they are destroyed.
  gsttest::CameraFile cameras;
  std::shared_ptr<GstFilterGraph> graph = gsttest::NewGraph();
  std::shared_ptr<GstCaptureFilter> camera;
  std::shared_ptr<gsttest::SinkFilter> other = std::make_shared<gsttest::SinkFilter>();
};


// One error row. domain holds the quark getter rather than a GQuark, because error quarks are
// registered at run time; the test calls it.
struct ErrorCase {
  const char* name;
  bool fromCamera;
  // Passed to Translate as the graph's running state when the message arrives.
  bool running;
  GQuark (*domain)();
  gint code;
  GstFlowReturn flow;
  LONG event;
  // Compared only when event is not EC_DEVICE_LOST.
  HRESULT result;  // for EC_ERRORABORT
};

// Makes gtest print a failing row by its name instead of its bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// The rows show that the source and the running state matter, not just the code. NOT_FOUND or READ
// from the running camera gives EC_DEVICE_LOST. The same NOT_FOUND from the camera before running,
// or from the other filter, gives EC_ERRORABORT with a different HRESULT.
const ErrorCase kErrorCases[] = {
    {"camera_gone_while_running", true, true, gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, GST_FLOW_OK,
     EC_DEVICE_LOST, 0},
    {"camera_read_failure_while_running", true, true, gst_resource_error_quark, GST_RESOURCE_ERROR_READ,
     GST_FLOW_OK, EC_DEVICE_LOST, 0},
    {"camera_missing_at_start", true, false, gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, GST_FLOW_OK,
     EC_ERRORABORT, HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED)},
    {"camera_busy", true, false, gst_resource_error_quark, GST_RESOURCE_ERROR_BUSY, GST_FLOW_OK, EC_ERRORABORT,
     HRESULT_FROM_WIN32(ERROR_BUSY)},
    {"file_cannot_be_created", false, true, gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_WRITE, GST_FLOW_OK,
     EC_ERRORABORT, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    {"file_not_found_is_no_lost_device", false, true, gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND,
     GST_FLOW_OK, EC_ERRORABORT, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    {"formats_do_not_agree", false, true, gst_stream_error_quark, GST_STREAM_ERROR_FAILED,
     GST_FLOW_NOT_NEGOTIATED, EC_ERRORABORT, VFW_E_NO_ACCEPTABLE_TYPES},
    {"missing_element", false, false, gst_core_error_quark, GST_CORE_ERROR_MISSING_PLUGIN, GST_FLOW_OK,
     EC_ERRORABORT, REGDB_E_CLASSNOTREG},
    {"other_stream_failure", false, true, gst_stream_error_quark, GST_STREAM_ERROR_ENCODE, GST_FLOW_OK,
     EC_ERRORABORT, VFW_E_RUNTIME_ERROR},
};

class GstMessageTranslatorErrorTest : public GstMessageTranslatorTest,
                                      public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GstMessageTranslatorErrorTest, AnErrorBecomesTheEventForIt) {
  const ErrorCase& c = GetParam();
  const MessageRef message = Error(c.fromCamera ? InCamera() : InOther(), c.domain(), c.code, c.flow);
  const auto event = GstMessageTranslator::Translate(message.get(), graph->Pipeline(), c.running);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->code, c.event);
  if (c.event == EC_DEVICE_LOST) {
    // The pointer goes through IUnknown* so that the number is the address of the IUnknown
    // subobject, which under multiple inheritance may differ from the filter's own address.
    EXPECT_EQ(event->param1, reinterpret_cast<LONG_PTR>(static_cast<IUnknown*>(camera.get())));
    EXPECT_EQ(event->object.get(), std::static_pointer_cast<IUnknown>(camera));
    EXPECT_EQ(event->param2, 0) << "removed";
  } else {
    // std::hex prints a mismatching HRESULT in the hexadecimal form HRESULTs are usually read in.
    EXPECT_EQ(event->param1, c.result) << std::hex << event->param1;
    EXPECT_EQ(event->object.get(), nullptr);
  }
}

// Row names become test names, so each must be a valid gtest name made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Errors, GstMessageTranslatorErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GstMessageTranslatorTest, EndOfStreamClockLossAndFilterEvents) {
  // The end of stream is posted by the pipeline itself, as a pipeline posts it once every sink has
  // finished.
  const MessageRef eos = MessageRef::Adopt(gst_message_new_eos(GST_OBJECT(graph->Pipeline())));
  const auto complete = GstMessageTranslator::Translate(eos.get(), graph->Pipeline(), true);
  ASSERT_TRUE(complete);
  EXPECT_EQ(complete->code, EC_COMPLETE);
  EXPECT_EQ(complete->param1, S_OK);

  const MessageRef lost = MessageRef::Adopt(gst_message_new_clock_lost(GST_OBJECT(graph->Pipeline()), nullptr));
  EXPECT_EQ(GstMessageTranslator::Translate(lost.get(), graph->Pipeline(), true)->code, EC_CLOCK_UNSET);

  // The packed size puts height 480 in the upper 16 bits and width 640 in the lower 16 bits: 480 ×
  // 65536 + 640 = 31457920. The round trip must return it unchanged.
  const MessageRef own = GstMessageTranslator::NewGraphEventMessage(InOther(), EC_VIDEO_SIZE_CHANGED,
                                                                    (480 << 16) | 640, 0);
  const auto sized = GstMessageTranslator::Translate(own.get(), graph->Pipeline(), true);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->code, EC_VIDEO_SIZE_CHANGED);
  EXPECT_EQ(sized->param1, (480 << 16) | 640);

  // An application message under any other structure name yields no event, and neither does a
  // warning.
  const MessageRef foreign = MessageRef::Adopt(
      gst_message_new_application(InOther(), gst_structure_new_empty("something-else")));
  EXPECT_FALSE(GstMessageTranslator::Translate(foreign.get(), graph->Pipeline(), true));
  const MessageRef warning = MessageRef::Adopt(gst_message_new_warning(InOther(), nullptr, "x"));
  EXPECT_FALSE(GstMessageTranslator::Translate(warning.get(), graph->Pipeline(), true));
}

}  // namespace
