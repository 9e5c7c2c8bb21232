/*
 * Checks GstFilterGraph, which places each filter's bin inside one GStreamer pipeline. It connects
 * pins directly or through converters it adds itself, and drives the pipeline with Run, Stop and
 * GetState. Bus messages become queued events, which can be read with GetEvent and announced to a
 * notify window. The fixture makes a fresh graph for each test, with SourceFilter and SinkFilter
 * from the test kit as the ends. The tests cover naming rules, unlinking on removal, leaving idle
 * filters out of a run, draining on Stop, failed starts, bounded camera starts and the log file.
 */
#include "media/gst/GstFilterGraph.h"

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <fstream>
#include <sstream>

#include "media/framework/EventCodes.h"
#include "media/gst/GstCaptureFilter.h"
#include "media/gst/GstDeviceEnumerator.h"
#include "media/gst/GstTestKit.h"
#include "platform/MessageWindow.h"

namespace {

using namespace media;
using namespace media::gst;
using gsttest::SinkFilter;
using gsttest::SourceFilter;
using gsttest::WaitUntil;

class GstFilterGraphTest : public gsttest::BackendTest {
 protected:
  // Each test starts from its own empty graph.
  std::shared_ptr<GstFilterGraph> graph = gsttest::NewGraph();

  // Enumerates at most 100 filters; the tests expect the names to come back in the order the
  // filters were added.
  std::vector<std::u16string> NamesInOrder() {
    std::shared_ptr<IEnumFilters> filters;
    graph->EnumFilters(filters);
    std::vector<BaseFilterPtr> all;
    filters->Next(100, all);
    std::vector<std::u16string> names;
    for (const auto& f : all) {
      FILTER_INFO info;
      f->QueryFilterInfo(info);
      names.push_back(info.achName);
    }
    return names;
  }
};

TEST_F(GstFilterGraphTest, AddFilterRefusesNilAndRenamesTakenNames) {
  // A null filter is refused with E_POINTER before any naming happens.
  EXPECT_EQ(graph->AddFilter(nullptr, u"x"), E_POINTER);
  auto first = std::make_shared<SinkFilter>(), second = std::make_shared<SinkFilter>();
  auto third = std::make_shared<SinkFilter>();
  EXPECT_EQ(graph->AddFilter(first, u"Sink"), S_OK);
  // A taken name gets the suffix " 0001" and a success code, and the filter is still added.
  EXPECT_EQ(graph->AddFilter(second, u"Sink"), VFW_S_DUPLICATE_NAME);
  // An empty name falls back to the filter's own name, "Test Sink".
  EXPECT_EQ(graph->AddFilter(third, u""), S_OK);
  // A filter already in the graph is refused, even under a new name.
  EXPECT_EQ(graph->AddFilter(first, u"Again"), E_INVALIDARG);
  EXPECT_EQ(NamesInOrder(), (std::vector<std::u16string>{u"Sink", u"Sink 0001", u"Test Sink"}));

  FILTER_INFO info;
  second->QueryFilterInfo(info);
  EXPECT_EQ(info.pGraph, std::static_pointer_cast<IFilterGraph>(graph));
  // Adding a filter makes its bin a child of the graph's pipeline.
  EXPECT_EQ(GST_OBJECT_PARENT(second->Bin()), GST_OBJECT(graph->Pipeline()));
}

TEST_F(GstFilterGraphTest, RemoveFilterTakesItOutUnlinkedAndForgetsTheGraph) {
  auto source = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<SinkFilter>();
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  // ConnectDirect links the two pins as given; nullptr passes no media type.
  ASSERT_EQ(graph->ConnectDirect(source->Out(), sink->In(), nullptr), S_OK);

  EXPECT_EQ(graph->RemoveFilter(sink), S_OK);
  // A second removal of the same filter finds nothing to remove.
  EXPECT_EQ(graph->RemoveFilter(sink), VFW_E_NOT_FOUND);
  EXPECT_FALSE(source->Out()->IsConnected());
  EXPECT_EQ(GST_OBJECT_PARENT(sink->Bin()), nullptr);
  FILTER_INFO info;
  sink->QueryFilterInfo(info);
  EXPECT_EQ(info.pGraph, nullptr);
  // Removal also clears the filter's name along with its graph.
  EXPECT_TRUE(info.achName.empty());
  EXPECT_EQ(NamesInOrder(), std::vector<std::u16string>{u"Source"});
}

TEST_F(GstFilterGraphTest, RunMakesFramesFlowAndStopBringsEverythingDown) {
  auto source = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<SinkFilter>();
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  // Connect may insert converters between the pins, as the log test below shows with Color Space
  // Converter.
  ASSERT_EQ(graph->Connect(source->Out(), sink->In()), S_OK);

  const HRESULT run = graph->Run();
  // Either success code from Run is accepted.
  EXPECT_TRUE(run == S_OK || run == S_FALSE) << std::hex << run;
  EXPECT_TRUE(WaitUntil([&] { return sink->Frames() >= 5; }));
  OAFilterState state = -1;
  // GetState waits up to 2000 ms for the state to settle.
  EXPECT_EQ(graph->GetState(2000, state), S_OK);
  EXPECT_EQ(state, State_Running);

  EXPECT_EQ(graph->Stop(), S_OK);
  EXPECT_EQ(GST_STATE(graph->Pipeline()), GST_STATE_NULL);
  EXPECT_EQ(GST_STATE(source->Bin()), GST_STATE_NULL);
}

// An unconnected sink would wait for a first frame forever and hold the
// pipeline back from playing; an unconnected source would fail it.
TEST_F(GstFilterGraphTest, UnconnectedFiltersTakeNoPartInARun) {
  auto source = std::make_shared<SourceFilter>(), idleSource = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<SinkFilter>(), idleSink = std::make_shared<SinkFilter>();
  // Empty names let the graph choose the names.
  for (const auto& f : std::vector<GstFilterPtr>{source, idleSource, sink, idleSink}) graph->AddFilter(f, u"");
  ASSERT_EQ(graph->ConnectDirect(source->Out(), sink->In(), nullptr), S_OK);

  EXPECT_TRUE(SUCCEEDED(graph->Run()));
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(3000, state), S_OK);
  EXPECT_EQ(state, State_Running);
  // The idle sink is left in NULL and never joins the run.
  EXPECT_EQ(GST_STATE(idleSink->Bin()), GST_STATE_NULL);
  LONG code;
  LONG_PTR p1, p2;
  // The only event within 200 ms is the clock change; an error from the idle source would show up
  // here.
  EXPECT_EQ(graph->GetEvent(code, p1, p2, 200), S_OK);
  EXPECT_EQ(code, EC_CLOCK_CHANGED) << "and no error from the idle source";
  EXPECT_EQ(graph->GetEvent(code, p1, p2, 0), E_ABORT);
  EXPECT_EQ(graph->Stop(), S_OK);
}

// Bus messages become events, announced on the user-interface thread through
// the notify window in queue order; flags 1 silence the announcements only.
TEST_F(GstFilterGraphTest, EventsAreAnnouncedToTheNotifyWindowInOrder) {
  std::vector<LONG> delivered;
  std::vector<LONG_PTR> instances;
  // For each event taken, the handler checks the message id, records the instance value and frees
  // the event's parameters.
  platform::MessageWindow window([&](platform::UINT msg, platform::WPARAM, platform::LPARAM data) {
    EXPECT_EQ(msg, 0x8001u);
    LONG code;
    LONG_PTR p1, p2;
    while (graph->GetEvent(code, p1, p2, 0) == S_OK) {
      delivered.push_back(code);
      instances.push_back(data);
      graph->FreeEventParams(code, p1, p2);
    }
    return platform::LRESULT{0};
  });
  graph->SetNotifyWindow(window.Handle(), 0x8001, 1234);
  // This source ends its stream by itself, which is why EC_COMPLETE is expected below.
  auto source = std::make_shared<SourceFilter>("video/x-raw,width=64,height=48", 3);
  auto sink = std::make_shared<SinkFilter>();
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  ASSERT_EQ(graph->Connect(source->Out(), sink->In()), S_OK);

  graph->Run();
  ASSERT_TRUE(WaitUntil([&] { return delivered.size() >= 2; }));
  EXPECT_EQ(delivered, (std::vector<LONG>{EC_CLOCK_CHANGED, EC_COMPLETE}));
  EXPECT_EQ(instances, (std::vector<LONG_PTR>{1234, 1234}));

  graph->Stop();
  // From here on, events are still queued but no longer announced.
  graph->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
  delivered.clear();
  auto again = std::make_shared<SourceFilter>("video/x-raw,width=64,height=48", 3);
  // A new source takes the place of the one that already ran, so the second run produces events
  // again.
  graph->RemoveFilter(source);
  graph->AddFilter(again, u"Again");
  graph->Connect(again->Out(), sink->In());
  graph->Run();
  // 300 ms of message processing gives any announcement time to arrive.
  gsttest::ProcessEvents(std::chrono::milliseconds(300));
  EXPECT_TRUE(delivered.empty());
  LONG code;
  LONG_PTR p1, p2;
  EXPECT_EQ(graph->GetEvent(code, p1, p2, 2000), S_OK) << "still queued";
  graph->Stop();
}

// A filter that must finish its output gets the end of its stream before
// the graph stops; the drain is no EC_COMPLETE.
TEST_F(GstFilterGraphTest, StopDrainsFiltersThatNeedIt) {
  auto source = std::make_shared<SourceFilter>();
  // The second argument marks this sink as one that must be drained before the graph stops.
  auto writer = std::make_shared<SinkFilter>("", true);
  graph->AddFilter(source, u"Source");
  graph->AddFilter(writer, u"Writer");
  ASSERT_EQ(graph->Connect(source->Out(), writer->In()), S_OK);
  graph->Run();
  ASSERT_TRUE(WaitUntil([&] { return writer->Frames() >= 3; }));

  EXPECT_EQ(graph->Stop(), S_OK);
  // Stop sent the writer an end of stream before bringing it down.
  EXPECT_TRUE(writer->SawEndOfStream());
  LONG code;
  LONG_PTR p1, p2;
  while (graph->GetEvent(code, p1, p2, 0) == S_OK) EXPECT_NE(code, EC_COMPLETE);
}

// A writer whose stream already ended by itself has nothing left to finish:
// Stop does not wait out the drain's limit for an end that came before.
TEST_F(GstFilterGraphTest, StopAfterTheStreamEndedByItselfDoesNotWaitForADrain) {
  auto source = std::make_shared<SourceFilter>("video/x-raw,width=64,height=48", 3);
  auto writer = std::make_shared<SinkFilter>("", true);
  graph->AddFilter(source, u"Source");
  graph->AddFilter(writer, u"Writer");
  ASSERT_EQ(graph->Connect(source->Out(), writer->In()), S_OK);
  graph->Run();
  LONG code = 0;
  LONG_PTR p1, p2;
  // Drains events until the stream's own EC_COMPLETE arrives.
  ASSERT_TRUE(WaitUntil([&] { return graph->GetEvent(code, p1, p2, 0) == S_OK && code == EC_COMPLETE; }));

  QElapsedTimer stopping;
  stopping.start();
  EXPECT_EQ(graph->Stop(), S_OK);
  // Finishing in under half of kDrainLimitMs shows that Stop did not wait for a second end of
  // stream.
  EXPECT_LT(stopping.elapsed(), GstFilterGraph::kDrainLimitMs / 2);
  EXPECT_TRUE(writer->SawEndOfStream());
}

TEST_F(GstFilterGraphTest, StopWithoutDrainingFiltersEndsNoStream) {
  auto source = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<SinkFilter>();
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  ASSERT_EQ(graph->Connect(source->Out(), sink->In()), S_OK);
  graph->Run();
  ASSERT_TRUE(WaitUntil([&] { return sink->Frames() >= 1; }));
  EXPECT_EQ(graph->Stop(), S_OK);
  // A sink that does not need draining gets no end of stream from Stop.
  EXPECT_FALSE(sink->SawEndOfStream());
}

// A sink that cannot open its file, as a writer whose folder is gone.
class UnwritableFilter : public GstFilter {
 public:
  // Wraps a filesink whose target folder does not exist, so the element fails once the graph tries
  // to start it.
  UnwritableFilter() : GstFilter(GUID{}, u"Unwritable") {
    GstElement* sink = AddElement("filesink");
    g_object_set(sink, "location", "/nonexistent-folder/x/y.bin", nullptr);
    // Adopt takes over the pad reference that gst_element_get_static_pad returns.
    const PadRef in = PadRef::Adopt(gst_element_get_static_pad(sink, "sink"));
    AddPin(u"In", PINDIR_INPUT, in.get());
  }
};

TEST_F(GstFilterGraphTest, ARunThatCannotStartFailsWithTheErrorsResultAndLeavesNothingRunning) {
  auto source = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<UnwritableFilter>();
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Writer");
  ASSERT_EQ(graph->ConnectDirect(source->Out(), sink->Pins().front(), nullptr), S_OK);

  const HRESULT hr = graph->Run();
  // The missing folder shows up as ERROR_PATH_NOT_FOUND from Run.
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) << std::hex << hr;
  EXPECT_EQ(GST_STATE(graph->Pipeline()), GST_STATE_NULL);
  LONG code;
  LONG_PTR p1, p2;
  // Run's result is also queued as the p1 of an EC_ERRORABORT event.
  ASSERT_EQ(graph->GetEvent(code, p1, p2, 0), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(p1, hr);
}

// How a run of a camera graph ends, with the camera as the file has it: a
// camera held by another program fails only once it streams (from its
// streaming thread), and the run waits, bounded, to see that; a camera
// without signal delivers nothing and fails nothing, and the run goes on
// once the limit has passed.
struct StartCase {
  // line is written to the camera file; minMs and maxMs bound how long Run may take.
  const char* name;
  const char* line;
  HRESULT result;  // S_OK: any success
  long minMs, maxMs;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class CameraStart : public GstFilterGraphTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  // The camera file that each case writes its line into before probing.
  gsttest::CameraFile cameras;
};

TEST_P(CameraStart, RunWaitsForTheFirstFrameOrTheFailureBoundedly) {
  cameras.Write(GetParam().line);
  // Builds a capture filter from the last video source the probe reports.
  auto camera = GstCaptureFilter::Make(GstDeviceEnumerator::ProbeVideoSources().back().get(), u"Cam");
  ASSERT_TRUE(camera);
  auto sink = std::make_shared<SinkFilter>();
  graph->AddFilter(camera, u"Filter1");
  graph->AddFilter(sink, u"Sink");
  ASSERT_EQ(graph->Connect(camera->Pins().front(), sink->In()), S_OK);

  QElapsedTimer timer;
  timer.start();
  const HRESULT hr = graph->Run();
  const qint64 took = timer.elapsed();
  EXPECT_GE(took, GetParam().minMs);
  EXPECT_LE(took, GetParam().maxMs);
  if (GetParam().result == S_OK) {
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    EXPECT_NE(GST_STATE(graph->Pipeline()), GST_STATE_NULL);
  } else {
    EXPECT_EQ(hr, GetParam().result) << std::hex << hr;
    EXPECT_EQ(GST_STATE(graph->Pipeline()), GST_STATE_NULL) << "a failed start leaves the camera held";
    // The first error abort is the cause (the stream error after it is not).
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Skips events until the first EC_ERRORABORT, or until the queue is empty.
    while (graph->GetEvent(code, p1, p2, 0) == S_OK && code != EC_ERRORABORT) {
    }
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(p1, hr);
  }
  graph->Stop();
}

// With a start limit of L, Free and Busy must return by L−100 ms; NoSignal must wait out the limit
// and return between L−50 and L+500 ms.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraStart,
    ::testing::Values(StartCase{"Free", "Cam\n", S_OK, 0, GstFilterGraph::kStartLimitMs - 100},
                      StartCase{"Busy", "Cam [busy]\n", HRESULT_FROM_WIN32(ERROR_BUSY), 0,
                                GstFilterGraph::kStartLimitMs - 100},
                      StartCase{"NoSignal", "Cam [no signal]\n", S_OK, GstFilterGraph::kStartLimitMs - 50,
                                GstFilterGraph::kStartLimitMs + 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GstFilterGraphTest, TheLogTellsFiltersConnectionsStatesAndErrors) {
  // mkstemp replaces the XXXXXX with a unique suffix and opens the file.
  char path[] = "/tmp/quadrovia-graphlog-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  graph->SetLogFile(fd);
  auto source = std::make_shared<SourceFilter>();
  auto sink = std::make_shared<SinkFilter>("video/x-raw,format=BGR");
  // An audio-only sink, so the video source's connection to it is refused and the refusal is
  // logged.
  auto audio = std::make_shared<SinkFilter>("audio/x-raw");
  graph->AddFilter(source, u"Source");
  graph->AddFilter(sink, u"Sink");
  graph->AddFilter(audio, u"Audio");
  graph->Connect(source->Out(), audio->In());
  // The BGR-only sink makes Connect add a Color Space Converter, whose connection is logged too.
  graph->Connect(source->Out(), sink->In());
  graph->Run();
  OAFilterState state;
  graph->GetState(3000, state);
  graph->Stop();
  graph->RemoveFilter(audio);
  // Logging stops here, which the check on the log's tail below confirms.
  graph->SetLogFile(0);
  graph->Run();  // no longer logged
  graph->Stop();
  ::close(fd);

  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  ::unlink(path);
  const std::string log = text.str();
  for (const char* expected :
       {"add filter \"Source\"", "connect Source.Capture -> Audio.In: offered video/x-raw", "accepted audio/x-raw",
        "Audio.In refused", "add filter \"Color Space Converter\"", "connect Color Space Converter.Output -> Sink.In",
        "state NULL -> READY", "state PAUSED -> PLAYING", "remove filter \"Audio\""})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  // No "run" line may follow the last "remove filter", so the second Run was not logged.
  EXPECT_EQ(log.find("run\n", log.rfind("remove filter")), std::string::npos) << log;
}

}  // namespace
