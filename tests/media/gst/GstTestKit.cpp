/*
 * Implements shared helpers for the GStreamer backend tests. The helpers are a fixture that
 * installs the backend and initialises COM around each test, a holder that points the
 * synthetic-camera variable at a temporary file, and event-loop waits. There are also thread
 * counts read from /proc and small filters built from stock elements. The filters all follow one
 * pattern: AddElement creates elements, they are linked, and AddPin exposes a pad as a pin.
 * ElementWatch tracks element lifetimes through weak references, and RunStreamingWriter wires a
 * camera into an ASF writer with a network sink and starts the graph.
 */
#include "media/gst/GstTestKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <filesystem>

#include "media/framework/Identifiers.h"
#include "media/framework/MediaPlatform.h"
#include "media/gst/GstAsfWriter.h"
#include "media/gst/GstBackend.h"
#include "media/gst/NetworkSinkAdapter.h"

namespace gsttest {

using namespace media;
using namespace media::gst;

// Install runs before CoInitialize, and RegisterClasses runs on every SetUp, so each test starts
// with the backend's own classes registered. TearDown pairs the CoInitialize with CoUninitialize.
void BackendTest::SetUp() {
  GstBackend::Install();
  ASSERT_TRUE(SUCCEEDED(CoInitialize()));
  // Other tests of this binary may have put fakes in the backend's place.
  GstBackend::RegisterClasses();
}

void BackendTest::TearDown() { CoUninitialize(); }

// path_ can be built from dir_ because dir_ is declared first in the class and is therefore
// initialised first. Any previous value of the variable is kept so that the destructor can restore
// it.
CameraFile::CameraFile() : path_(QDir(dir_.path()).filePath("cameras.txt").toStdString()) {
  if (const char* old = g_getenv("QUADROVIA_SYNTHCAMS")) previous_ = old;
  g_setenv("QUADROVIA_SYNTHCAMS", path_.c_str(), TRUE);
  // Creates the file empty, so probes list no camera until a test writes lines.
  Write("");
}

CameraFile::~CameraFile() {
  if (previous_) g_setenv("QUADROVIA_SYNTHCAMS", previous_->c_str(), TRUE);
  else g_unsetenv("QUADROVIA_SYNTHCAMS");
}

// g_file_set_contents writes a temporary file and renames it over the old one, so a reader sees
// either the whole old text or the whole new text. A failed ASSERT here ends only Write, not the
// calling test.
void CameraFile::Write(const std::string& text) const {
  ASSERT_TRUE(g_file_set_contents(path_.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
}

// Between checks, processes Qt events for up to 10 ms and sleeps 2 ms. After the limit, done is
// asked once more, so a condition met during the last round still counts as success.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// The condition never holds, so this always runs for the whole time given.
void ProcessEvents(std::chrono::milliseconds time) {
  WaitUntil([] { return false; }, time);
}

// Counts the entries of /proc/self/task, one per thread of this process; this works only on Linux.
int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Returns once the count has stayed unchanged for 1 s, or after 10 s in all. Example: if a thread
// ends 300 ms in, the steady timer restarts then, so the earliest return comes at about 1300 ms.
int SettledThreadCount() {
  int count = ThreadCount();
  QElapsedTimer steady, overall;
  steady.start();
  overall.start();
  while (steady.elapsed() < 1000 && overall.elapsed() < 10000) {
    ProcessEvents(std::chrono::milliseconds(50));
    if (const int now = ThreadCount(); now != count) {
      count = now;
      steady.restart();
    }
  }
  return count;
}

std::shared_ptr<GstFilterGraph> NewGraph() { return std::make_shared<GstFilterGraph>(); }

// The source is live, and num-buffers stops it after that many frames, with -1 meaning no limit.
// The pin exposes the capsfilter's src pad, so every frame leaving the filter has been restricted
// to caps.
SourceFilter::SourceFilter(const std::string& caps, int buffers) : GstFilter(GUID{}, u"Test Source") {
  GstElement* source = AddElement("videotestsrc");
  GstElement* filter = AddElement("capsfilter");
  g_object_set(source, "is-live", TRUE, "num-buffers", buffers, nullptr);
  const CapsRef wanted = CapsRef::Adopt(gst_caps_from_string(caps.c_str()));
  g_object_set(filter, "caps", wanted.get(), nullptr);
  gst_element_link(source, filter);
  const PadRef out = PadRef::Adopt(gst_element_get_static_pad(filter, "src"));
  AddPin(u"Capture", PINDIR_OUTPUT, out.get(), PIN_CATEGORY_CAPTURE);
}

namespace {

// Shared pointers let the probe's copy keep the counters alive even if the filter goes before the
// pad does.
struct SinkCounters {
  std::shared_ptr<std::atomic<int>> frames;
  std::shared_ptr<std::atomic<bool>> eos;
  std::shared_ptr<std::atomic<bool>> blocked;
};

// Runs on the streaming thread for each buffer and each downstream event reaching fakesink's sink
// pad.
GstPadProbeReturn CountAtSink(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* counters = static_cast<SinkCounters*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    // A slow consumer: hold the frame until released or until the pad
    // flushes (the pipeline stopping).
    while (counters->blocked->load() && !GST_PAD_IS_FLUSHING(pad)) g_usleep(1000);
    // A frame is counted only after it is released, so Frames does not grow while the sink is
    // blocked.
    ++*counters->frames;
  } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
    counters->eos->store(true);
  }
  // The probe only observes; everything passes on.
  return GST_PAD_PROBE_OK;
}

}  // namespace

// sync is off so frames reach the sink as fast as they are made, not paced by the clock. The probe
// sits on fakesink's own pad, behind any capsfilter, so it counts only what passed the caps. The
// pin is the first element's sink pad.
SinkFilter::SinkFilter(const std::string& caps, bool needsDrain)
    : GstFilter(GUID{}, u"Test Sink"), needsDrain_(needsDrain) {
  sink_ = AddElement("fakesink");
  g_object_set(sink_, "sync", FALSE, nullptr);
  GstElement* first = sink_;
  if (!caps.empty()) {
    first = AddElement("capsfilter");
    const CapsRef accepted = CapsRef::Adopt(gst_caps_from_string(caps.c_str()));
    g_object_set(first, "caps", accepted.get(), nullptr);
    gst_element_link(first, sink_);
  }
  const PadRef in = PadRef::Adopt(gst_element_get_static_pad(first, "sink"));
  const PadRef sinkPad = PadRef::Adopt(gst_element_get_static_pad(sink_, "sink"));
  gst_pad_add_probe(sinkPad.get(),
                    static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    CountAtSink, new SinkCounters{frames_, eos_, blocked_},
                    [](gpointer data) { delete static_cast<SinkCounters*>(data); });
  AddPin(u"In", PINDIR_INPUT, in.get());
}

// The pad has no current caps before negotiation, and that case yields an empty string.
std::string SinkFilter::LastFormat() const {
  const PadRef pad = PadRef::Adopt(gst_element_get_static_pad(sink_, "sink"));
  const CapsRef caps = CapsRef::Adopt(gst_pad_get_current_caps(pad.get()));
  return caps ? TakeString(gst_caps_to_string(caps.get())) : std::string();
}

void SinkFilter::Block(bool block) { blocked_->store(block); }

PassFilter::PassFilter() : GstFilter(GUID{}, u"Pass") {
  GstElement* identity = AddElement("identity");
  const PadRef in = PadRef::Adopt(gst_element_get_static_pad(identity, "sink"));
  const PadRef out = PadRef::Adopt(gst_element_get_static_pad(identity, "src"));
  AddPin(u"In", PINDIR_INPUT, in.get());
  AddPin(u"Out", PINDIR_OUTPUT, out.get());
}

// Weak references go to the bin itself and to every element inside it, nested bins included. Names
// are copied now because an element may be gone by the time Alive is asked.
ElementWatch::ElementWatch(GstElement* bin) {
  Add(bin);
  const GstIteratorPtr it(gst_bin_iterate_recurse(GST_BIN(bin)));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
    Add(GST_ELEMENT(g_value_get_object(&item)));
    // Drops the reference the iterator put into item before the next step.
    g_value_reset(&item);
  }
  g_value_unset(&item);
}

ElementWatch::~ElementWatch() {
  for (GWeakRef* ref : refs_) {
    g_weak_ref_clear(ref);
    delete ref;
  }
}

// Each GWeakRef lives on the heap so that its address stays fixed when the vector grows, since
// GLib tracks the reference by its location.
void ElementWatch::Add(GstElement* element) {
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, element);
  refs_.push_back(ref);
  names_.push_back(GST_OBJECT_NAME(element));
}

// g_weak_ref_get returns a strong reference or null, and the strong reference is dropped straight
// away. Names come out in the order they were added, with the bin first.
std::vector<std::string> ElementWatch::Alive() const {
  std::vector<std::string> alive;
  for (std::size_t i = 0; i < refs_.size(); ++i)
    if (gpointer object = g_weak_ref_get(refs_[i])) {
      alive.push_back(names_[i]);
      g_object_unref(object);
    }
  return alive;
}

DWORD RunStreamingWriter(GstFilterGraph& graph, GstCaptureGraphBuilder& builder, const BaseFilterPtr& camera,
                         const BaseFilterPtr& writer, DWORD maxClients) {
  const auto asf = std::dynamic_pointer_cast<GstAsfWriter>(writer);
  const auto sink = std::make_shared<NetworkSinkAdapter>();
  sink->SetMaximumClients(maxClients);
  DWORD port = 0;
  // Each failure goes through the comma operator: it records a non-fatal gtest failure and yields
  // 0 as the port.
  if (!asf) return ADD_FAILURE() << "not an ASF writer", 0;
  // The sink is opened and attached to the writer before the writer joins the graph and the camera
  // is rendered to it. The graph runs last.
  if (sink->Open(port) != S_OK) return ADD_FAILURE() << "the sink does not open", 0;
  if (asf->AddSink(sink) != S_OK) return ADD_FAILURE() << "the writer takes no sink", 0;
  graph.AddFilter(writer, u"ASFWriter1");
  if (builder.RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer) != S_OK)
    return ADD_FAILURE() << "camera to writer not rendered", 0;
  if (!SUCCEEDED(graph.Run())) return ADD_FAILURE() << "the graph does not run", 0;
  return port;
}

}  // namespace gsttest
