/*
 * Filter graph that keeps GStreamer filters in one pipeline. The bin of each added filter joins
 * the pipeline under a unique name. Bus messages go to a GstGraphBus, which queues events and
 * posts control messages back to a hidden window; HandleControl answers those on the window's
 * thread. Run and Pause first prepare the filters and lock out unconnected ones, then change the
 * pipeline state; Run also waits for the sources' first buffers. Stop drains recording filters
 * with an end-of-stream first. Membership changes and per-filter state changes happen under the
 * pipeline's state lock.
 */
#include "media/gst/GstFilterGraph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "media/framework/ErrorText.h"
#include "media/gst/GstBusObserver.h"
#include "media/gst/GstConnector.h"
#include "media/gst/GstEnumSnapshot.h"
#include "media/gst/GstGraphBus.h"
#include "media/gst/GstText.h"
#include "platform/MessageWindow.h"

namespace media::gst {
namespace {

bool HasConnectedPin(const GstFilter& filter) {
  return std::any_of(filter.Pins().begin(), filter.Pins().end(), [](const GstPinPtr& p) { return p->IsConnected(); });
}

// Holds a bin's state lock for a scope. A bin finishes an asynchronous change
// to PLAYING on a GStreamer pool thread, setting each child's state as it
// walks them; a filter set to NULL and taken out meanwhile would be set
// PLAYING again there and then disposed there, still streaming. Changing the
// graph's membership or a filter's own state under this lock orders it
// before or after such a walk, never inside it.
class StateLock {
 public:
  explicit StateLock(GstElement* element) : element_(element) { GST_STATE_LOCK(element_); }
  ~StateLock() { GST_STATE_UNLOCK(element_); }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  GstElement* element_;
};

// NULL and READY both report as stopped.
OAFilterState StateOf(GstState state) {
  switch (state) {
    case GST_STATE_PLAYING: return State_Running;
    case GST_STATE_PAUSED: return State_Paused;
    default: return State_Stopped;
  }
}

}  // namespace

GstFilterGraph::GstFilterGraph()
    : pipeline_(ElementRef::Adopt(gst_pipeline_new(nullptr))), control_(std::make_unique<platform::MessageWindow>()) {
  // The window procedure hands each posted message to HandleControl and answers 0.
  control_->SetProcedure([this](platform::UINT msg, platform::WPARAM, platform::LPARAM) {
    HandleControl(msg);
    return platform::LRESULT{0};
  });
  // Children's own end-of-stream messages are what draining waits for.
  g_object_set(pipeline_.get(), "message-forward", TRUE, nullptr);
  // The bus gets the window's handle so it can post kRecalculateLatency and kReselectClock from
  // streaming threads.
  bus_ = std::make_shared<GstGraphBus>(pipeline_.get(), control_->Handle());
  // The callback captures the bus by shared pointer, so the bus stays valid for as long as the
  // observer can call it.
  observer_ = std::make_unique<GstBusObserver>(BusRef::Adopt(gst_element_get_bus(pipeline_.get())),
                                               [bus = bus_](GstMessage* message) { bus->OnMessage(message); });
}

GstFilterGraph::~GstFilterGraph() {
  // The pipeline stops first and the observer goes next, so no bus message is handled while the
  // filters are taken out.
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  observer_.reset();
  const StateLock lock(pipeline_.get());
  for (const Entry& entry : filters_) {
    // A bin that LockOutUnconnected left locked is unlocked before removal, and each filter is
    // told it has left the graph.
    gst_element_set_locked_state(entry.filter->Bin(), FALSE);
    gst_bin_remove(GST_BIN(pipeline_.get()), entry.filter->Bin());
    entry.filter->JoinFilterGraph(nullptr, u"");
  }
  // Clearing drops the queued and handed-out events, together with the objects they keep alive.
  bus_->Events().Clear();
}

std::vector<GstFilterGraph::Entry>::iterator GstFilterGraph::Find(const IBaseFilter* filter) {
  // Matches by IBaseFilter pointer identity.
  return std::find_if(filters_.begin(), filters_.end(),
                      [filter](const Entry& e) { return static_cast<const IBaseFilter*>(e.filter.get()) == filter; });
}

bool GstFilterGraph::Contains(const GstFilter& filter) const {
  return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.filter.get() == &filter; });
}

std::vector<GstFilterPtr> GstFilterGraph::Filters() const {
  std::vector<GstFilterPtr> filters;
  for (const Entry& e : filters_) filters.push_back(e.filter);
  return filters;
}

// With "Camera" and "Camera 0001" taken, this returns "Camera 0002". The loop ends because only
// finitely many names are taken.
std::u16string GstFilterGraph::UniqueName(const std::u16string& name) const {
  const auto taken = [this](const std::u16string& n) {
    return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.name == n; });
  };
  if (!taken(name)) return name;
  for (int i = 1;; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %04d", i);
    std::u16string candidate = name + Utf16(suffix);
    if (!taken(candidate)) return candidate;
  }
}

HRESULT GstFilterGraph::AddFilter(const BaseFilterPtr& filter, const std::u16string& name) {
  if (!filter) return E_POINTER;
  const auto ours = std::dynamic_pointer_cast<GstFilter>(filter);
  // Only GstFilter objects can join. A filter already listed, or one whose bin already has a
  // parent, is refused.
  if (!ours) return VFW_E_NO_INTERFACE;
  if (Contains(*ours) || GST_OBJECT_PARENT(ours->Bin())) return E_INVALIDARG;
  const std::u16string wanted = name.empty() ? ours->DefaultName() : name;
  const std::u16string unique = UniqueName(wanted);
  // The bin is named before it enters the pipeline, so its GStreamer name matches its graph name.
  gst_object_set_name(GST_OBJECT(ours->Bin()), Utf8(unique).c_str());
  {
    const StateLock lock(pipeline_.get());
    gst_bin_add(GST_BIN(pipeline_.get()), ours->Bin());
  }
  filters_.push_back({ours, unique});
  // GstFilter keeps the graph as a weak pointer, so a filter does not keep its graph alive.
  ours->JoinFilterGraph(std::dynamic_pointer_cast<IFilterGraph>(weak_from_this().lock()), unique);
  Log("add filter \"" + Utf8(unique) + "\"");
  TopologyChanged();
  // A renamed filter still joins; VFW_S_DUPLICATE_NAME tells the caller its name changed.
  return unique == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT GstFilterGraph::RemoveFilter(const BaseFilterPtr& filter) {
  if (!filter) return E_POINTER;
  const auto it = Find(filter.get());
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  // The entry is copied before it is erased, so the filter stays alive until it has left the
  // graph.
  const Entry entry = *it;
  filters_.erase(it);
  GstElement* bin = entry.filter->Bin();
  {
    const StateLock lock(pipeline_.get());
    gst_element_set_locked_state(bin, FALSE);
    // Setting NULL under the state lock means a pending asynchronous change of the pipeline cannot
    // set the bin playing again after it is removed.
    gst_element_set_state(bin, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(pipeline_.get()), bin);  // unlinks its pads too
  }
  entry.filter->JoinFilterGraph(nullptr, u"");
  Log("remove filter \"" + Utf8(entry.name) + "\"");
  TopologyChanged();
  return S_OK;
}

HRESULT GstFilterGraph::EnumFilters(std::shared_ptr<IEnumFilters>& filters) {
  std::vector<BaseFilterPtr> items;
  for (const Entry& e : filters_) items.push_back(e.filter);
  filters = std::make_shared<GstEnumSnapshot<IEnumFilters, BaseFilterPtr>>(std::move(items));
  return S_OK;
}

HRESULT GstFilterGraph::FindFilterByName(const std::u16string& name, BaseFilterPtr& filter) {
  filter.reset();
  for (const Entry& e : filters_)
    if (e.name == name) {
      filter = e.filter;
      return S_OK;
    }
  return VFW_E_NOT_FOUND;
}

HRESULT GstFilterGraph::ConnectDirect(const PinPtr& out, const PinPtr& in, const AM_MEDIA_TYPE* mediaType) {
  if (!out || !in) return E_POINTER;
  return out->Connect(in, mediaType);
}

HRESULT GstFilterGraph::Disconnect(const PinPtr& pin) { return pin ? pin->Disconnect() : E_POINTER; }

// Only pins of this framework connect this way. The connector's work is committed only when
// Connect succeeds.
HRESULT GstFilterGraph::Connect(const PinPtr& out, const PinPtr& in) {
  if (!out || !in) return E_POINTER;
  const auto from = std::dynamic_pointer_cast<GstPin>(out), to = std::dynamic_pointer_cast<GstPin>(in);
  if (!from || !to) return VFW_E_CANNOT_CONNECT;
  GstConnector connector(*this);
  const HRESULT hr = connector.Connect(from, to);
  if (SUCCEEDED(hr)) connector.Commit();
  return hr;
}

HRESULT GstFilterGraph::SetLogFile(LogFileHandle file) {
  bus_->Log().SetFile(file);
  return S_OK;
}

void GstFilterGraph::PrepareIfStopped() {
  // Only a start from below PAUSED counts as a new run. PrepareRun (for example, the ASF writer
  // creating its file) is therefore not repeated when a paused graph resumes.
  if (GST_STATE(pipeline_.get()) >= GST_STATE_PAUSED) return;
  for (const Entry& e : filters_) e.filter->PrepareRun();
}

void GstFilterGraph::LockOutUnconnected(bool lock) {
  const StateLock stateLock(pipeline_.get());
  for (const Entry& e : filters_) {
    // A filter with no connected pin is locked in NULL, so the pipeline's state changes pass it
    // by. Calling with false unlocks every filter so each follows the pipeline again.
    const bool out = lock && !HasConnectedPin(*e.filter);
    gst_element_set_locked_state(e.filter->Bin(), out);
    if (out) gst_element_set_state(e.filter->Bin(), GST_STATE_NULL);
  }
}

namespace {

// What a first-buffer probe needs; freed by GStreamer with the probe.
struct StartProbe {
  // Weak, so a probe that outlives the bus reports nothing.
  std::weak_ptr<GstGraphBus> bus;
  std::uint64_t watch;
  std::atomic<bool> seen{false};
};

// Stays installed until the watch ends (the graph removes it then; a probe
// that removed itself could not be removed again without a warning), but
// counts only the first buffer.
GstPadProbeReturn OnFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
  auto* probe = static_cast<StartProbe*>(data);
  // The exchange makes the report happen once, even if buffers arrive on several threads at the
  // same moment.
  if (probe->seen.exchange(true)) return GST_PAD_PROBE_OK;
  if (const auto bus = probe->bus.lock()) bus->FirstBuffer(probe->watch);
  return GST_PAD_PROBE_OK;
}

bool HasInput(const GstFilter& filter) {
  return std::any_of(filter.Pins().begin(), filter.Pins().end(),
                     [](const GstPinPtr& p) { return p->Direction() == PINDIR_INPUT; });
}

}  // namespace

std::vector<GstFilterGraph::Probe> GstFilterGraph::WatchSourceOutputs() {
  std::vector<GstPad*> outputs;
  for (const Entry& e : filters_) {
    // Sources are the filters without input pins. Only their connected outputs are watched, and
    // the count of such pads is what the watch waits for.
    if (HasInput(*e.filter)) continue;
    for (const GstPinPtr& pin : e.filter->Pins())
      if (pin->Direction() == PINDIR_OUTPUT && pin->IsConnected()) outputs.push_back(pin->Pad());
  }
  const std::uint64_t watch = bus_->BeginStartWatch(outputs.size());
  std::vector<Probe> probes;
  for (GstPad* pad : outputs) {
    auto* data = new StartProbe{bus_, watch};
    const gulong id = gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                                        OnFirstBuffer, data, [](gpointer p) { delete static_cast<StartProbe*>(p); });
    // Each probe keeps a reference to its pad, so EndSourceWatch can still remove the probe later.
    probes.push_back({PadRef::AddRef(pad), id});
  }
  return probes;
}

void GstFilterGraph::EndSourceWatch(const std::vector<Probe>& probes) {
  bus_->EndStartWatch();
  // Removing a probe frees its StartProbe through the destroy callback given with it.
  for (const Probe& probe : probes) gst_pad_remove_probe(probe.pad.get(), probe.id);
}

// A source that fails as it starts streaming (a camera held by another
// program answers "busy" only then) reports it from its streaming thread after
// the state change has returned: the run waits, for at most kStartLimitMs, for
// every source's first buffer or an error, so that such a start fails here
// and not silently later. A source that delivers nothing and fails nothing (a
// capture card without signal) lets the run go on once the limit has passed.
HRESULT GstFilterGraph::Run() {
  bus_->BeginRun();
  PrepareIfStopped();
  LockOutUnconnected(true);
  Log("run");
  const auto probes = WatchSourceOutputs();
  const auto began = std::chrono::steady_clock::now();
  const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
  // E_FAIL remains the result when the state change fails without a recorded error.
  HRESULT hr = E_FAIL;
  if (change == GST_STATE_CHANGE_FAILURE) {
    if (FAILED(bus_->FirstError())) hr = bus_->FirstError();
  } else {
    // WaitStarted gives S_OK when every source has delivered, S_FALSE when the limit passes first,
    // and a failure when an error arrives.
    hr = bus_->WaitStarted(std::chrono::milliseconds(kStartLimitMs));
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    if (hr == S_OK) Log("first frames after " + std::to_string(waited) + " ms");
    else if (hr == S_FALSE) Log("no first frame within " + std::to_string(waited) + " ms");
    // After a good start, S_FALSE still tells the caller that the pipeline has not finished its
    // change to PLAYING.
    if (SUCCEEDED(hr))
      hr = gst_element_get_state(pipeline_.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS ? S_OK : S_FALSE;
  }
  EndSourceWatch(probes);
  if (SUCCEEDED(hr)) return hr;
  // A failed start leaves nothing half-running: devices are released again.
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  Log("run failed: " + ResultText(hr));
  return hr;
}

HRESULT GstFilterGraph::Pause() {
  PrepareIfStopped();
  LockOutUnconnected(true);
  Log("pause");
  const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
  // A failed change reports the bus's first error if one was recorded, otherwise E_FAIL; a change
  // still in progress reports S_FALSE.
  if (change == GST_STATE_CHANGE_FAILURE) return FAILED(bus_->FirstError()) ? bus_->FirstError() : E_FAIL;
  return change == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

HRESULT GstFilterGraph::Stop() {
  Log("stop");
  std::vector<GstElement*> draining;
  // Only connected filters that need draining get to finish their stream. When the graph is not
  // playing, BeginDrain gets an empty list instead.
  for (const Entry& e : filters_)
    if (e.filter->NeedsDrain() && HasConnectedPin(*e.filter)) draining.push_back(e.filter->Bin());
  const bool playing = GST_STATE(pipeline_.get()) == GST_STATE_PLAYING;
  // Drain runs only when BeginDrain reports something to wait for.
  if (bus_->BeginDrain(playing ? draining : std::vector<GstElement*>{})) Drain();
  // The pipeline goes to NULL whether or not draining finished, and the lock-out from Run or Pause
  // is lifted afterwards.
  const GstStateChangeReturn change = gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  bus_->EndDrain();
  LockOutUnconnected(false);
  return change == GST_STATE_CHANGE_FAILURE ? E_FAIL : S_OK;
}

void GstFilterGraph::Drain() {
  // The end-of-stream event goes to the pipeline. The bus waits up to kDrainLimitMs for the
  // forwarded end-of-stream messages of the draining filters; Stop goes on either way.
  gst_element_send_event(pipeline_.get(), gst_event_new_eos());
  const bool done = bus_->WaitDrained(std::chrono::milliseconds(kDrainLimitMs));
  Log(done ? "drained" : "drain timed out");
}

HRESULT GstFilterGraph::GetState(LONG timeoutMs, OAFilterState& state) {
  GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  // A negative timeout waits without limit; any other value is milliseconds, converted to
  // nanoseconds.
  const GstClockTime timeout = timeoutMs < 0 ? GST_CLOCK_TIME_NONE : static_cast<GstClockTime>(timeoutMs) * GST_MSECOND;
  const GstStateChangeReturn change = gst_element_get_state(pipeline_.get(), &current, &pending, timeout);
  // While a change is in progress, the target state is reported, with VFW_S_STATE_INTERMEDIATE.
  state = StateOf(change == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING ? pending : current);
  if (change == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  return change == GST_STATE_CHANGE_ASYNC ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT GstFilterGraph::GetEvent(LONG& eventCode, LONG_PTR& param1, LONG_PTR& param2, LONG timeoutMs) {
  return bus_->Events().Get(eventCode, param1, param2, timeoutMs);
}

HRESULT GstFilterGraph::FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) {
  return bus_->Events().Free(eventCode, param1, param2);
}

HRESULT GstFilterGraph::SetNotifyWindow(platform::HWND window, LONG message, LONG_PTR instanceData) {
  return bus_->Events().SetNotifyWindow(window, message, instanceData);
}

HRESULT GstFilterGraph::SetNotifyFlags(LONG flags) { return bus_->Events().SetNotifyFlags(flags); }

HRESULT GstFilterGraph::GetNotifyFlags(LONG& flags) {
  flags = bus_->Events().NotifyFlags();
  return S_OK;
}

void GstFilterGraph::HandleControl(platform::UINT msg) {
  if (msg == GstGraphBus::kRecalculateLatency) {
    gst_bin_recalculate_latency(GST_BIN(pipeline_.get()));
  } else if (msg == GstGraphBus::kReselectClock && GST_STATE(pipeline_.get()) == GST_STATE_PLAYING) {
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
  }
}

void GstFilterGraph::TopologyChanged() {
  // Observers are called from a copy, so an observer may add or remove observers while being
  // notified.
  const auto observers = observers_;
  for (const auto& [id, observer] : observers) observer();
}

int GstFilterGraph::AddTopologyObserver(Observer observer) {
  observers_.emplace_back(nextObserver_, std::move(observer));
  // Ids increase from nextObserver_ and are not reused.
  return nextObserver_++;
}

void GstFilterGraph::RemoveTopologyObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void GstFilterGraph::Log(const std::string& line) { bus_->Log().Write(line); }

std::string GstFilterGraph::CapsText(const GstCaps* caps) {
  constexpr std::size_t kLimit = 240;
  std::string text = caps ? TakeString(gst_caps_to_string(caps)) : "none";
  // Caps text longer than 240 characters is cut there and marked with "...".
  if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
  return text;
}

std::string GstFilterGraph::ResultText(HRESULT hr) {
  char code[16];
  // The hex code is always shown: after the error text, or alone when ErrorTextOf has no text.
  // E_FAIL, for instance, shows as 0x80004005.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  const std::string text = ErrorTextOf(hr);
  return text.empty() ? std::string(code) : text + " (" + code + ")";
}

}  // namespace media::gst
