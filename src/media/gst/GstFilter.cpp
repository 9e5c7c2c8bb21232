/*
 * Base for filters built on one GStreamer bin each. Filter state calls map to state changes of the
 * bin, and the filter's pins are ghost pads on the bin. On its first graph join the bin is tagged,
 * so code holding only a GstElement can reach the filter (FromBin, IsDeviceBin). Pins share link_
 * with the filter, and the destructor clears it before the bin goes to NULL.
 */
#include "media/gst/GstFilter.h"
#include "media/gst/ElementFactory.h"

#include "media/gst/GstEnumSnapshot.h"
#include "media/gst/GstFilterGraph.h"
#include "media/gst/GstText.h"

namespace media::gst {
namespace {

// What a bin tells a streaming thread about its filter without touching the
// filter object: set once when the filter first joins a graph, immutable.
struct BinTag {
  // Weak, so the tag on the bin does not keep the filter alive, and FromBin yields null once the
  // filter is gone.
  std::weak_ptr<IUnknown> filter;
  bool isDevice = false;
};

GQuark BinTagQuark() {
  // Created once and reused, so every tag lookup uses the same quark.
  static const GQuark quark = g_quark_from_static_string("quadrovia-filter");
  return quark;
}

const BinTag* TagOf(GstElement* bin) {
  return bin ? static_cast<const BinTag*>(g_object_get_qdata(G_OBJECT(bin), BinTagQuark())) : nullptr;
}


// NULL and READY both report as stopped.
FILTER_STATE FilterStateOf(GstState state) {
  switch (state) {
    case GST_STATE_PLAYING: return State_Running;
    case GST_STATE_PAUSED: return State_Paused;
    default: return State_Stopped;
  }
}

// A change still in progress (ASYNC) reports S_FALSE; success and no-preroll both report S_OK.
HRESULT ResultOfChange(GstStateChangeReturn change) {
  return change == GST_STATE_CHANGE_FAILURE ? E_FAIL : change == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

}  // namespace

GstFilter::GstFilter(const CLSID& clsid, std::u16string defaultName)
    : clsid_(clsid),
      defaultName_(std::move(defaultName)),
      bin_(ElementRef::Adopt(gst_bin_new(nullptr))),
      link_(std::make_shared<GstFilterLink>(GstFilterLink{this})) {}

GstFilter::~GstFilter() {
  // From here on, pins still holding link_ see a null filter.
  link_->filter = nullptr;
  gst_element_set_state(bin_.get(), GST_STATE_NULL);
}

HRESULT GstFilter::GetClassID(CLSID& clsid) {
  clsid = clsid_;
  return S_OK;
}

// Stop goes to NULL, not READY, so the bin's elements release their resources.
HRESULT GstFilter::Stop() { return ResultOfChange(gst_element_set_state(bin_.get(), GST_STATE_NULL)); }

HRESULT GstFilter::Pause() { return ResultOfChange(gst_element_set_state(bin_.get(), GST_STATE_PAUSED)); }

HRESULT GstFilter::Run(REFERENCE_TIME) {
  // Inside a graph, the bin follows its parent's current state, which need not be PLAYING. Only a
  // bin without a parent, or one whose sync fails, is set to PLAYING directly.
  if (GST_OBJECT_PARENT(bin_.get()) && gst_element_sync_state_with_parent(bin_.get())) return S_OK;
  return ResultOfChange(gst_element_set_state(bin_.get(), GST_STATE_PLAYING));
}

HRESULT GstFilter::GetState(DWORD timeoutMs, FILTER_STATE& state) {
  GstState current = GST_STATE_NULL;
  const GstStateChangeReturn change =
      gst_element_get_state(bin_.get(), &current, nullptr, static_cast<GstClockTime>(timeoutMs) * GST_MSECOND);
  // The current state is reported even while a change is pending; VFW_S_STATE_INTERMEDIATE marks
  // that case.
  state = FilterStateOf(current);
  if (change == GST_STATE_CHANGE_FAILURE) return E_FAIL;
  return change == GST_STATE_CHANGE_ASYNC ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT GstFilter::EnumPins(std::shared_ptr<IEnumPins>& pins) {
  // The enumerator holds a copy of the pin list, so pins added later do not appear in it.
  pins = std::make_shared<GstEnumSnapshot<IEnumPins, PinPtr>>(std::vector<PinPtr>(pins_.begin(), pins_.end()));
  return S_OK;
}

HRESULT GstFilter::FindPin(const std::u16string& id, PinPtr& pin) {
  pin.reset();
  // Linear search by name; the first pin with that name wins.
  for (const auto& p : pins_)
    if (p->Name() == id) {
      pin = p;
      return S_OK;
    }
  return VFW_E_NOT_FOUND;
}

HRESULT GstFilter::QueryFilterInfo(FILTER_INFO& info) {
  info.achName = nameInGraph_;
  info.pGraph = graph_.lock();
  return S_OK;
}

HRESULT GstFilter::JoinFilterGraph(const std::shared_ptr<IFilterGraph>& graph, const std::u16string& name) {
  graph_ = graph;
  gstGraph_ = std::dynamic_pointer_cast<GstFilterGraph>(graph);
  // Leaving a graph clears the name, so Name falls back to the default name.
  nameInGraph_ = graph ? name : std::u16string();
  // The bin is tagged only on the first join. The tag, and the device flag with it, stays for the
  // bin's life and is freed together with the bin.
  if (graph && !g_object_get_qdata(G_OBJECT(bin_.get()), BinTagQuark()))
    g_object_set_qdata_full(G_OBJECT(bin_.get()), BinTagQuark(), new BinTag{weak_from_this(), IsDevice()},
                            [](gpointer tag) { delete static_cast<BinTag*>(tag); });
  return S_OK;
}

GstPinPtr GstFilter::PinOf(PIN_DIRECTION direction, const std::optional<GUID>& category) const {
  for (const auto& pin : pins_)
    if (pin->Direction() == direction && (!category || pin->Category() == category)) return pin;
  return nullptr;
}

std::u16string GstFilter::Name() const { return nameInGraph_.empty() ? defaultName_ : nameInGraph_; }

std::shared_ptr<GstFilter> GstFilter::FromBin(GstElement* bin) {
  const BinTag* tag = TagOf(bin);
  return tag ? std::dynamic_pointer_cast<GstFilter>(tag->filter.lock()) : nullptr;
}

bool GstFilter::IsDeviceBin(GstElement* bin) {
  const BinTag* tag = TagOf(bin);
  return tag && tag->isDevice;
}

GstPinPtr GstFilter::AddPin(const std::u16string& name, PIN_DIRECTION direction, GstPad* target,
                            std::optional<GUID> category) {
  const std::string padName = Utf8(name);
  // Without a target, the ghost pad's direction follows the pin's: an output pin gives a source
  // pad, and an input pin gives a sink pad.
  GstPad* ghost = target ? gst_ghost_pad_new(padName.c_str(), target)
                         : gst_ghost_pad_new_no_target(padName.c_str(), direction == PINDIR_OUTPUT ? GST_PAD_SRC
                                                                                                   : GST_PAD_SINK);
  PadRef pad = PadRef::Adopt(ghost);
  gst_element_add_pad(bin_.get(), pad.get());
  auto pin = std::make_shared<GstPin>(link_, std::move(pad), name, direction, std::move(category));
  // Attach runs before the pin is listed in pins_.
  pin->Attach();
  pins_.push_back(pin);
  return pin;
}

GstElement* GstFilter::AddElement(const char* factory, const char* name) {
  GstElement* element = ElementFactory::Make(factory, name);
  // A factory that fails yields null and nothing is added; an element that is added belongs to the
  // bin.
  if (element) gst_bin_add(GST_BIN(bin_.get()), element);
  return element;
}

}  // namespace media::gst
