/*
 * Runs GstAsfWriter in real GStreamer graphs fed by synthetic cameras and checks the results with
 * probes and decoders. The checks cover recorded files and their names, live HTTP and framed
 * streams, write failures, port sharing between channels, where a joining viewer's stream starts,
 * a file left by a killed process, pins and configuration per profile, bit rate, and which streams
 * reach the file. Before each test the fixture writes the camera list, gives the builder its graph
 * and adds the Yard camera. A test then makes writers with Writer, connects them with
 * RenderStream, and runs and stops the graph, directly or through Record.
 */
#include "media/gst/GstAsfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <cstdlib>

#include "media/framework/Devices.h"
#include "media/framework/EventCodes.h"
#include "media/framework/FileResults.h"
#include "media/framework/Identifiers.h"
#include "media/framework/WMProfiles.h"
#include "media/gst/GstCaptureGraphBuilder.h"
#include "media/gst/GstDeviceEnumerator.h"
#include "media/gst/GstTestKit.h"
#include "media/gst/MediaProbe.h"
#include "media/gst/NetworkSinkAdapter.h"
#include "net/AsfHeader.h"
#include "net/AsfPacketReader.h"
#include "net/LittleEndian.h"
#include "platform/OutputFile.h"
#include "support/TestHttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace media;
using namespace media::gst;
using namespace std::chrono_literals;

// Index into kWMProfiles. The tests expect from it a single wmv2 stream of 320 by 240 at 15 frames
// a second and about 56,000 bits a second.
constexpr std::size_t kVideoOnly56 = 23;

// A synthetic camera in a graph with a capture builder, and a folder for
// the recordings.
class GstAsfWriterTest : public gsttest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // Both camera names are written before any enumeration, so Camera can find Yard and Gate by
    // name.
    cameras.Write("Yard\nGate\n");
    builder = std::make_shared<GstCaptureGraphBuilder>();
    ASSERT_EQ(builder->SetFiltergraph(graph), S_OK);
    camera = Camera(u"Yard");
    ASSERT_TRUE(camera);
    graph->AddFilter(camera, u"Filter1");
  }

  // Enumerates the video input category once, binding at most 64 monikers, and returns the first
  // filter whose default name contains `name` (a substring match). Monikers that fail to bind are
  // skipped. A failed enumeration or no match gives nullptr, which callers assert against.
  BaseFilterPtr Camera(const std::u16string& name) {
    GstDeviceEnumerator enumerator;
    std::shared_ptr<IEnumMoniker> monikers;
    if (enumerator.CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers, 0) != S_OK) return nullptr;
    std::vector<MonikerPtr> all;
    monikers->Next(64, all);
    for (const auto& moniker : all) {
      UnknownPtr filter;
      if (moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter) != S_OK) continue;
      if (Name(filter).find(name) != std::u16string::npos) return Query<IBaseFilter>(filter);
    }
    return nullptr;
  }
  // Filters that are not a GstFilter have no default name here and so never match.
  static std::u16string Name(const UnknownPtr& filter) {
    const auto gst = std::dynamic_pointer_cast<GstFilter>(Query<IBaseFilter>(filter));
    return gst ? gst->DefaultName() : u"";
  }

  // Checks with EXPECT because an ASSERT cannot return from a function that returns a value. A
  // failed step is recorded and the writer is still returned, possibly null.
  std::shared_ptr<GstAsfWriter> Writer(std::size_t profile, const std::string& file) {
    auto writer = GstAsfWriter::Make();
    EXPECT_TRUE(writer);
    EXPECT_EQ(writer->ConfigureFilterUsingProfileGuid(kWMProfiles[profile]), S_OK);
    EXPECT_EQ(writer->SetFileName(QString::fromStdString(Path(file)).toStdU16String(), nullptr), S_OK);
    return writer;
  }
  // Every recording goes into the temporary folder, which is removed along with the fixture.
  std::string Path(const std::string& file) const { return QDir(dir.path()).filePath(QString::fromStdString(file)).toStdString(); }

  // Records for about `time`; the seconds between the run and the stop.
  double Record(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    EXPECT_TRUE(SUCCEEDED(graph->Run()));
    // The timer starts only after Run returns, so startup is not counted, but Stop's time is.
    // Durations are compared against it with 0.5 s of slack.
    timer.start();
    gsttest::ProcessEvents(time);
    EXPECT_EQ(graph->Stop(), S_OK);
    return timer.elapsed() / 1000.0;
  }

  gsttest::CameraFile cameras;
  QTemporaryDir dir;
  std::shared_ptr<GstFilterGraph> graph = gsttest::NewGraph();
  std::shared_ptr<GstCaptureGraphBuilder> builder;
  BaseFilterPtr camera;
};

// The bytes of a recording, with what a player relies on found in them.
struct RecordedFile {
  explicit RecordedFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  }
  std::span<const std::uint8_t> Span() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
  }
  // The send time of the first data packet, in milliseconds.
  std::optional<std::uint32_t> FirstSendTime() const {
    const auto header = net::AsfHeader::parse(Span());
    if (!header || bytes.size() < 24) return std::nullopt;
    std::uint64_t headerSize = 0;
    // The Header Object's size, read at offset 16, plus the fixed start of the Data Object locates
    // the first data packet. For example, a 5,000-byte header puts it at 5,000 + kDataObjectStart.
    std::memcpy(&headerSize, bytes.constData() + 16, sizeof headerSize);
    const std::size_t first = headerSize + net::AsfHeader::kDataObjectStart;
    // A file shorter than one whole packet past that point has no readable first packet.
    if (first + header->packetSize() > Span().size()) return std::nullopt;
    const auto packet = net::AsfPacketReader(header->entryStreams()).read(Span().subspan(first, header->packetSize()));
    return packet ? std::optional(packet->sendTime) : std::nullopt;
  }
  bool HasSimpleIndex() const {
    // Looks for these 16 bytes anywhere in the file, not only after the data.
    static const char kSimpleIndex[] = "\x90\x08\x00\x33\xB1\xE5\xCF\x11\x89\xF4\x00\xA0\xC9\x03\x49\xCB";
    return bytes.contains(QByteArray(kSimpleIndex, 16));
  }

  QByteArray bytes;
};

TEST_F(GstAsfWriterTest, RecordsTheVideoOnlyProfileWithItsPictureAndTrueDuration) {
  // An earlier file of that name is kept: the recording takes the next free
  // numbered name, which the writer reports.
  QFile old(QString::fromStdString(Path("录像 [1].asf")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // 200,000 known bytes let the check after recording show that the old file was neither truncated
  // nor overwritten.
  old.write(QByteArray(200'000, 'x'));
  old.close();
  const auto writer = Writer(kVideoOnly56, "录像 [1].asf");
  graph->AddFilter(writer, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  const double recorded = Record(5s);
  // Reopened only after the stop, when the writer has finished with every file.
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray(200'000, 'x'));
  std::u16string current;
  ASSERT_EQ(writer->GetCurFile(current, nullptr), S_OK);
  // The name already ends in a bracketed number, yet the writer appends " (2)" after it rather
  // than changing that number.
  EXPECT_EQ(current, QString::fromStdString(Path("录像 [1] (2).asf")).toStdU16String());

  const auto media = gsttest::ProbeMedia(Path("录像 [1] (2).asf"));
  ASSERT_TRUE(media.ok);
  EXPECT_EQ(media.format, "asf");
  ASSERT_EQ(media.streams.size(), 1u);
  EXPECT_EQ(media.streams[0].type, "video");
  EXPECT_EQ(media.streams[0].codec, "wmv2");
  EXPECT_EQ(media.streams[0].width, 320);
  EXPECT_EQ(media.streams[0].height, 240);
  EXPECT_DOUBLE_EQ(media.streams[0].framesPerSecond, 15);
  // Both the probed duration and the last decoded frame are held to Record's wall time within 0.5
  // s, so missing or stretched time shows.
  EXPECT_NEAR(media.duration, recorded, 0.5);
  const auto decoded = gsttest::DecodeVideo(Path("录像 [1] (2).asf"));
  EXPECT_TRUE(decoded.ok) << decoded.problems;
  EXPECT_NEAR(decoded.lastFrame, recorded, 0.5);

  // The encoder's own times start 1000 hours in; the file's start at zero.
  const RecordedFile file(Path("录像 [1] (2).asf"));
  ASSERT_TRUE(file.FirstSendTime());
  EXPECT_LT(*file.FirstSendTime(), 1000u);
  EXPECT_TRUE(file.HasSimpleIndex());
}

TEST_F(GstAsfWriterTest, WhileRecordingPlainAndFramedHttpClientsDecodeTheStream) {
  const auto writer = Writer(kVideoOnly56, "live.asf");
  // The tests treat a port of 0 as failure to start the server.
  const DWORD port = gsttest::RunStreamingWriter(*graph, *builder, camera, writer, 4);
  ASSERT_NE(port, 0u);
  // Gives the stream 1.5 s to produce data before any client asks for it.
  gsttest::ProcessEvents(1500ms);

  // The plain HTTP client and the framed mmsh client must each get exactly 20 decoded frames from
  // the same running writer.
  for (const char* scheme : {"http", "mmsh"}) {
    const std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
    const auto probed = gsttest::ProbeMedia(url);
    EXPECT_TRUE(probed.ok) << url;
    ASSERT_EQ(probed.streams.size(), 1u) << url;
    EXPECT_EQ(probed.streams[0].codec, "wmv2") << url;
    const auto decoded = gsttest::DecodeVideo(url, 20, 10000);
    EXPECT_TRUE(decoded.ok) << url << "\n" << decoded.problems;
    EXPECT_EQ(decoded.frames, 20) << url;
  }
  EXPECT_EQ(graph->Stop(), S_OK);
  // Serving clients must not spoil the file recorded at the same time.
  const auto file = gsttest::DecodeVideo(Path("live.asf"));
  EXPECT_TRUE(file.ok) << file.problems;
}

// Two writers of one name, run together and again: each run takes a file of
// its own, none is replaced.
TEST_F(GstAsfWriterTest, WritersOfOneNameNeverShareOrReplaceAFile) {
  const auto first = Writer(kVideoOnly56, "same.asf");
  graph->AddFilter(first, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, first), S_OK);
  // A second graph and builder with the Gate camera, so two writers of one name run at once.
  const auto other = gsttest::NewGraph();
  const auto otherBuilder = std::make_shared<GstCaptureGraphBuilder>();
  ASSERT_EQ(otherBuilder->SetFiltergraph(other), S_OK);
  const BaseFilterPtr gate = Camera(u"Gate");
  ASSERT_TRUE(gate);
  other->AddFilter(gate, u"Filter2");
  const auto second = Writer(kVideoOnly56, "same.asf");
  other->AddFilter(second, u"ASFWriter2");
  ASSERT_EQ(otherBuilder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, gate, nullptr, second), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  ASSERT_TRUE(SUCCEEDED(other->Run()));
  gsttest::ProcessEvents(2s);
  EXPECT_EQ(other->Stop(), S_OK);
  EXPECT_EQ(graph->Stop(), S_OK);
  // That makes three runs in all, and the third needs a third file.
  Record(2s);  // the first writer's graph runs a second time

  // The files of the first two runs must decode and hold more than a second each.
  for (const char* name : {"same.asf", "same (2).asf"}) {
    const auto decoded = gsttest::DecodeVideo(Path(name));
    EXPECT_TRUE(decoded.ok) << name << "\n" << decoded.problems;
    EXPECT_GT(decoded.lastFrame, 1.0) << name;
  }
  // The second run gets a file of its own. Known fault, still open: when
  // the graph runs again without being deactivated, that file's header is
  // not one players read (the program deactivates before every recording).
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("same (3).asf"))));
  // Exactly three runs took place, so there is no fourth numbered file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("same (4).asf"))));
}

// A file that cannot be made or written: that run's file ends where it
// failed, the stream goes on (the preview keeps getting frames, no error
// stops the graph), and the graph hears of it once.
struct WriteFailureRow {
  const char* name;
  std::function<void(const std::string& file)> fault;  // given the file's path once it is written
  // When true, the fault is set up before Run; when false, it is set up after 2 s of recording.
  bool atCreation;
  // The HRESULT that the single EC_ERROR_STILLPLAYING event must carry as its first parameter.
  HRESULT result;
};
// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const WriteFailureRow& row, std::ostream* os) { *os << row.name; }

class GstAsfWriterFailure : public GstAsfWriterTest, public ::testing::WithParamInterface<WriteFailureRow> {
 protected:
  void TearDown() override {
    // Sets the injected failures back to 0 before the base teardown, so one row's fault does not
    // reach later tests.
    platform::OutputFile::FailCreateForTesting(0);
    platform::OutputFile::FailWritesForTesting(0);
    GstAsfWriterTest::TearDown();
  }
};

TEST_P(GstAsfWriterFailure, EndsTheFileOnlyAndIsReportedOnce) {
  const WriteFailureRow& row = GetParam();
  // Only FolderMissing, a creation failure with no fault to inject, points into a folder that does
  // not exist.
  const std::string name = row.atCreation && !row.fault ? "missing/file.asf" : "file.asf";
  const auto writer = Writer(kVideoOnly56, name);
  const auto preview = std::make_shared<gsttest::SinkFilter>();
  graph->AddFilter(writer, u"ASFWriter1");
  graph->AddFilter(preview, u"Preview");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  ASSERT_TRUE(SUCCEEDED(builder->RenderStream(&PIN_CATEGORY_PREVIEW, nullptr, camera, nullptr, preview)));
  // Creation faults must be in place before Run opens the file.
  if (row.atCreation && row.fault) row.fault(Path(name));
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  // Mid-recording faults come after 2 s, so part of the file is written first.
  gsttest::ProcessEvents(row.atCreation ? 500ms : 2s);
  if (!row.atCreation) row.fault(Path(name));
  gsttest::ProcessEvents(1500ms);
  // Frames are counted 1.5 s after the fault. More than 10 further frames within the next second
  // show that the failure did not stop the graph.
  const int framesAtFailure = preview->Frames();
  gsttest::ProcessEvents(1s);
  EXPECT_GT(preview->Frames(), framesAtFailure + 10) << "the preview goes on";
  EXPECT_EQ(graph->Stop(), S_OK);

  std::vector<std::pair<LONG, LONG_PTR>> events;
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // Drains every queued event without waiting, frees each event's parameters, and keeps only the
  // two error codes.
  while (graph->GetEvent(code, p1, p2, 0) == S_OK) {
    if (code == EC_ERROR_STILLPLAYING || code == EC_ERRORABORT) events.emplace_back(code, p1);
    graph->FreeEventParams(code, p1, p2);
  }
  // There must be exactly one report, and it must be the still-playing kind, not an abort.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, EC_ERROR_STILLPLAYING);
  EXPECT_EQ(static_cast<HRESULT>(events[0].second), row.result);
  // When the file still exists after a mid-recording fault, what was written before the fault must
  // decode.
  if (!row.atCreation && row.result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    const auto decoded = gsttest::DecodeVideo(Path(name));
    EXPECT_GT(decoded.frames, 0) << decoded.problems;
  }
}

// The last lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Faults, GstAsfWriterFailure,
    ::testing::Values(
        WriteFailureRow{"DiskFills", [](const std::string&) { platform::OutputFile::FailWritesForTesting(ENOSPC); },
                        false, STG_E_MEDIUMFULL},
        WriteFailureRow{"InputOutputError", [](const std::string&) { platform::OutputFile::FailWritesForTesting(EIO); },
                        false, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)},
        WriteFailureRow{"FileDeleted", [](const std::string& file) { std::remove(file.c_str()); }, false,
                        HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        WriteFailureRow{"DiskFullAtTheStart",
                        [](const std::string&) { platform::OutputFile::FailCreateForTesting(ENOSPC); }, true,
                        STG_E_MEDIUMFULL},
        WriteFailureRow{"FolderMissing", nullptr, true, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)}),
    [](const auto& info) { return std::string(info.param.name); });

// A port that another program holds: the sink cannot open it, and its
// writer records all the same.
TEST_F(GstAsfWriterTest, AWriterWhosePortAnotherProgramHoldsRecordsWithoutAServer) {
  // Binding to port 0 lets the system choose a free port. getsockname then reads which one was
  // chosen, and listening keeps it held.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(other, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
  const auto sink = std::make_shared<NetworkSinkAdapter>();
  DWORD port = ntohs(address.sin_port);
  // The sink reports the port as in use and leaves the asked port unchanged.
  EXPECT_EQ(sink->Open(port), HRESULT_FROM_WIN32(WSAEADDRINUSE));
  EXPECT_EQ(port, ntohs(address.sin_port));

  const auto writer = Writer(kVideoOnly56, "second.asf");
  // The sink is added even though its Open failed, and the recording must go on without a server.
  ASSERT_EQ(writer->AddSink(sink), S_OK);
  graph->AddFilter(writer, u"ASFWriter2");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  const double recorded = Record(3s);
  const auto decoded = gsttest::DecodeVideo(Path("second.asf"));
  EXPECT_TRUE(decoded.ok);
  EXPECT_NEAR(decoded.lastFrame, recorded, 0.5);
  // A sink that never got its server has channel 0.
  EXPECT_EQ(sink->Channel(), 0u);
  ::close(other);
}

// Sums the absolute differences of three colour values; for example, {10, 20, 30} and {40, 20, 0}
// give 60. Any other size, as when a frame could not be fetched, gives 1000, which is above every
// threshold used below.
int ColourDistance(const std::vector<int>& a, const std::vector<int>& b) {
  if (a.size() != 3 || b.size() != 3) return 1000;
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The channels' writers ask for one port and share its server: each
// channel's picture on its own path, "/" the first channel that records, a
// channel that does not record answers 404.
TEST_F(GstAsfWriterTest, WritersOfTheChannelsShareOnePortEachOnItsOwnPath) {
  const auto other = gsttest::NewGraph();
  const auto otherBuilder = std::make_shared<GstCaptureGraphBuilder>();
  ASSERT_EQ(otherBuilder->SetFiltergraph(other), S_OK);
  const BaseFilterPtr gate = Camera(u"Gate");
  ASSERT_TRUE(gate);
  other->AddFilter(gate, u"Filter3");
  std::vector<std::shared_ptr<NetworkSinkAdapter>> sinks;
  DWORD port = 0;
  // The first Open asks for port 0 and is given one. The second asks for that port and joins the
  // same server, so both sinks answer on one port.
  for (int i = 0; i < 2; ++i) {
    sinks.push_back(std::make_shared<NetworkSinkAdapter>());
    sinks.back()->SetMaximumClients(8);
    DWORD asked = port;
    ASSERT_EQ(sinks.back()->Open(asked), S_OK) << "the second writer joins the first one's server";
    port = asked;
  }
  const auto yard = Writer(kVideoOnly56, "yard.asf");
  const auto gateWriter = Writer(kVideoOnly56, "gate.asf");
  ASSERT_EQ(yard->AddSink(sinks[0]), S_OK);
  ASSERT_EQ(gateWriter->AddSink(sinks[1]), S_OK);
  graph->AddFilter(yard, u"ASFWriter2");
  other->AddFilter(gateWriter, u"ASFWriter3");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, yard), S_OK);
  ASSERT_EQ(otherBuilder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, gate, nullptr, gateWriter), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  ASSERT_TRUE(SUCCEEDED(other->Run()));
  // Checked only after both graphs run. The test expects channels 2 and 3, so /1 and /4 below are
  // paths with no recording channel.
  EXPECT_EQ(sinks[0]->Channel(), 2u);
  EXPECT_EQ(sinks[1]->Channel(), 3u);
  gsttest::ProcessEvents(1500ms);

  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const auto two = gsttest::FirstFrameColour(base + "/2");
  const auto three = gsttest::FirstFrameColour(base + "/3");
  // "/" is fetched last so it can be compared with the two pictures just taken.
  const auto first = gsttest::FirstFrameColour(base + "/");
  ASSERT_EQ(two.size(), 3u);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_GT(ColourDistance(two, three), 60) << "two cameras, two pictures";
  // The pictures move, so "/" is told by which channel it is nearer to.
  EXPECT_LT(ColourDistance(first, two), ColourDistance(first, three)) << "\"/\" is channel 2, the first that records";
  const auto framed = gsttest::DecodeVideo("mmsh://127.0.0.1:" + std::to_string(port) + "/3", 10, 10000);
  EXPECT_TRUE(framed.ok) << framed.problems;
  EXPECT_EQ(framed.frames, 10);

  for (const char* path : {"/1", "/4"}) {
    net::test::TestHttpClient client(static_cast<std::uint16_t>(port));
    client.send(std::string("GET ") + path + " HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.head().rfind("HTTP/1.0 404 Not Found\r\n", 0), 0u) << path;
    EXPECT_EQ(client.body(), "This channel is not recording.\n") << path;
  }
  EXPECT_EQ(graph->Stop(), S_OK);
  // Stopping the Yard graph and closing its sink takes channel 2 off the server while channel 3
  // keeps recording.
  sinks[0]->Disconnect();
  sinks[0]->Close();
  {
    net::test::TestHttpClient client(static_cast<std::uint16_t>(port));
    client.send("GET /2 HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.head().rfind("HTTP/1.0 404", 0), 0u) << "a stopped channel";
  }
  // Must be within 30 of channel 3's earlier first colour; the pictures move, so an exact match is
  // not expected.
  EXPECT_LT(ColourDistance(gsttest::FirstFrameColour(base + "/"), three), 30) << "\"/\" moves on to channel 3";
  EXPECT_EQ(other->Stop(), S_OK);
}

// What a viewer has received of the stream: whether its first payload starts
// a key frame, and whether that frame is complete (a payload of a later
// frame has arrived).
struct ViewerStart {
  bool firstIsKey = false;
  bool keyFrameComplete = false;
};
// Data packets start at the Header Object's size, read at offset 16, plus kDataObjectStart, and
// are walked in whole packets of the header's packet size; a trailing partial packet is ignored.
// The first packet's first payload decides firstIsKey and fixes the key frame's object number, and
// any later payload with another object number marks that frame complete. An unreadable or empty
// packet ends the walk with what has been found so far.
ViewerStart ReadViewerStart(const std::string& body) {
  ViewerStart start;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
  const auto header = net::AsfHeader::parse(std::span(bytes, body.size()));
  if (!header || body.size() < 24) return start;
  const std::size_t first = net::readLE(bytes + 16, 8) + net::AsfHeader::kDataObjectStart;
  const std::size_t size = header->packetSize();
  std::optional<std::uint32_t> keyObject;
  for (std::size_t at = first; at + size <= body.size(); at += size) {
    const auto payloads = net::AsfPacketReader::payloads(std::span(bytes + at, size));
    if (!payloads || payloads->empty()) return start;
    if (!keyObject) {
      const auto& p = payloads->front();
      start.firstIsKey = p.keyFrame && p.startsObject();
      keyObject = p.objectNumber;
    }
    for (const auto& p : *payloads)
      if (p.objectNumber != *keyObject) start.keyFrameComplete = true;
  }
  return start;
}

// A viewer joining a channel that nobody watches (the stream is muxed only
// for viewers): its stream begins with a key frame, asked of the encoder, and
// that frame is complete within half a second; ffmpeg decodes from it with no
// complaint, over plain HTTP and the framed protocol.
TEST_F(GstAsfWriterTest, AJoiningViewerStartsAtAKeyFrameWithinHalfASecond) {
  const auto writer = Writer(kVideoOnly56, "joined.asf");
  // A port of 0 fails the test before any client connects.
  const DWORD port = gsttest::RunStreamingWriter(*graph, *builder, camera, writer, 8);
  ASSERT_NE(port, 0u);
  gsttest::ProcessEvents(1500ms);

  for (int round = 0; round < 3; ++round) {
    net::test::TestHttpClient client(static_cast<std::uint16_t>(port));
    QElapsedTimer timer;
    timer.start();
    client.send("GET /1 HTTP/1.0\r\n\r\n");
    // Reads until the key frame is complete or 3 s pass. The 500 ms limit is checked separately
    // below, so a slow start still reports its time.
    ASSERT_TRUE(client.readUntil(
        [](const std::string& r) {
          const auto at = r.find("\r\n\r\n");
          return at != std::string::npos && ReadViewerStart(r.substr(at + 4)).keyFrameComplete;
        },
        3s))
        << "round " << round;
    const qint64 elapsed = timer.elapsed();
    EXPECT_LT(elapsed, 500) << "round " << round;
    EXPECT_TRUE(ReadViewerStart(client.body()).firstIsKey) << "round " << round;
    // Printed so that the join time of every round shows in the test log.
    std::printf("round %d: key frame complete after %lld ms\n", round, static_cast<long long>(elapsed));
    client.close();
    gsttest::ProcessEvents(1200ms);  // the viewer gone, the channel is not muxed
  }
  // Decoders that join after the rounds must also see a key frame first and report no problems, on
  // both protocols.
  for (const char* scheme : {"http", "mmsh"}) {
    const std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/1";
    const auto decoded = gsttest::DecodeVideo(url, 10, 10000);
    EXPECT_TRUE(decoded.ok) << url << "\n" << decoded.problems;
    EXPECT_TRUE(decoded.firstIsKey) << url;
    EXPECT_EQ(decoded.problems, "") << url;
    gsttest::ProcessEvents(1200ms);
  }
  EXPECT_EQ(graph->Stop(), S_OK);
  // Viewers coming and going must leave the file decodable.
  const auto file = gsttest::DecodeVideo(Path("joined.asf"));
  EXPECT_TRUE(file.ok) << file.problems;
}

// The child half of the crash test below: records into the file named by
// the environment until it is killed.
TEST_F(GstAsfWriterTest, RecordUntilKilled) {
  // Without the variable the test is skipped, so an ordinary run does not record for a minute.
  const char* file = std::getenv("QUADROVIA_RECORD_UNTIL_KILLED");
  if (!file) GTEST_SKIP() << "runs as the child of KillNineLeavesAFilePlayableUpToItsLastTwoSeconds";
  const auto writer = GstAsfWriter::Make();
  writer->ConfigureFilterUsingProfileGuid(kWMProfiles[kVideoOnly56]);
  writer->SetFileName(QString::fromLocal8Bit(file).toStdU16String(), nullptr);
  graph->AddFilter(writer, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  // Flushed at once so the parent, which waits for this word, knows that recording has begun.
  std::puts("recording");
  std::fflush(stdout);
  // Keeps recording until the parent kills the process, which happens well before these 60 s run
  // out.
  gsttest::ProcessEvents(60s);
}

TEST_F(GstAsfWriterTest, KillNineLeavesAFilePlayableUpToItsLastTwoSeconds) {
  const std::string file = Path("killed.asf");
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUADROVIA_RECORD_UNTIL_KILLED", QString::fromStdString(file));
  child.setProcessEnvironment(environment);
  // Starts this test binary again, filtered to the child test, with the file path in its
  // environment.
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=GstAsfWriterTest.RecordUntilKilled"});
  ASSERT_TRUE(child.waitForStarted(5000));
  // Waits for the child's word, or for the child to end early, which the crash-exit check below
  // then catches.
  ASSERT_TRUE(gsttest::WaitUntil([&] { return child.readAllStandardOutput().contains("recording") ||
                                              child.state() == QProcess::NotRunning; }, 15s));
  QElapsedTimer timer;
  timer.start();
  gsttest::ProcessEvents(6s);
  child.kill();  // SIGKILL: nothing of the writer runs after this
  // Counted from the child's word to the kill, so the file must hold frames past this time less 2
  // s.
  const double recorded = timer.elapsed() / 1000.0;
  child.waitForFinished(5000);
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

  const auto decoded = gsttest::DecodeVideo(file);
  EXPECT_GT(decoded.frames, 0) << decoded.problems;
  // Up to the last 2 s of frames may be lost, but everything before that must decode.
  EXPECT_GT(decoded.lastFrame, recorded - 2.0) << "recorded " << recorded << " s";
}

struct PinRow {
  const char* name;
  std::size_t profile;
  // Pin names in the order EnumPins must list them.
  std::vector<std::u16string> pins;
};

class GstAsfWriterPins : public gsttest::BackendTest, public ::testing::WithParamInterface<PinRow> {};

TEST_P(GstAsfWriterPins, FollowTheProfile) {
  const auto writer = GstAsfWriter::Make();
  ASSERT_EQ(writer->ConfigureFilterUsingProfileGuid(kWMProfiles[GetParam().profile]), S_OK);
  std::shared_ptr<IEnumPins> pins;
  ASSERT_EQ(writer->EnumPins(pins), S_OK);
  std::vector<PinPtr> listed;
  // Asks for up to 8 pins, more than any profile here lists.
  pins->Next(8, listed);
  std::vector<std::u16string> names;
  for (const auto& pin : listed) names.push_back(std::dynamic_pointer_cast<GstPin>(pin)->Name());
  EXPECT_EQ(names, GetParam().pins);
  // A pin the profile lacks takes no format at all.
  for (const auto& pin : {writer->AudioInput(), writer->VideoInput()}) {
    // Both input pins exist whatever the profile; whether a pin is among the enumerated names
    // decides whether it must offer formats.
    const bool listedPin = std::find(names.begin(), names.end(), pin->Name()) != names.end();
    EXPECT_EQ(gst_caps_is_empty(pin->Formats().get()), !listedPin) << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, GstAsfWriterPins,
    ::testing::Values(PinRow{"VideoOnly", kVideoOnly56, {u"Video Input 01"}},
                      PinRow{"AudioOnly", 19, {u"Audio Input 01"}},
                      PinRow{"AudioAndVideo", 0, {u"Audio Input 01", u"Video Input 01"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GstAsfWriterTest, AnAudioPinNeverConnectedIsLeftOutOfTheFile) {
  // Profile 0 has audio and video pins. Only video is connected, and the file must hold just that
  // one stream.
  const auto writer = Writer(0, "video of an audio and video profile.asf");
  graph->AddFilter(writer, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  EXPECT_FALSE(writer->AudioInput()->IsConnected());
  Record(2s);
  const auto media = gsttest::ProbeMedia(Path("video of an audio and video profile.asf"));
  ASSERT_EQ(media.streams.size(), 1u);
  EXPECT_EQ(media.streams[0].codec, "wmv2");
  EXPECT_EQ(media.streams[0].width, 320);
}

TEST_F(GstAsfWriterTest, ConfigurationWaitsForTheStopAndKeepsConnectedPins) {
  const auto writer = Writer(0, "kept.asf");
  graph->AddFilter(writer, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  // The audio-only profile would drop the connected video pin, so it is refused.
  EXPECT_EQ(writer->ConfigureFilterUsingProfileGuid(kWMProfiles[19]), VFW_E_ALREADY_CONNECTED);
  // A GUID that no profile has.
  EXPECT_EQ(writer->ConfigureFilterUsingProfileGuid(GUID{1, 2, 3, {}}), E_INVALIDARG);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  // While the graph runs, neither the profile nor the file name may change.
  EXPECT_EQ(writer->ConfigureFilterUsingProfileGuid(kWMProfiles[kVideoOnly56]), VFW_E_NOT_STOPPED);
  EXPECT_EQ(writer->SetFileName(u"other.asf", nullptr), VFW_E_NOT_STOPPED);
  EXPECT_EQ(graph->Stop(), S_OK);
  GUID profile;
  writer->GetCurrentProfileGuid(profile);
  // The refused calls left the first profile in place.
  EXPECT_EQ(profile, kWMProfiles[0]);
  // Once stopped, a profile that keeps the connected video pin is accepted.
  EXPECT_EQ(writer->ConfigureFilterUsingProfileGuid(kWMProfiles[kVideoOnly56]), S_OK);
}

// A minute of a moving test picture, coded as fast as it can be (not live).
class MovingPicture : public GstFilter {
 public:
  // 1800 buffers at the fixed 30 frames a second make 60 s of picture. The source is not live, so
  // it runs as fast as the graph takes it and ends with EC_COMPLETE.
  explicit MovingPicture(const std::string& pattern) : GstFilter(GUID{}, u"Moving Picture") {
    GstElement* source = AddElement("videotestsrc");
    GstElement* filter = AddElement("capsfilter");
    gst_util_set_object_arg(G_OBJECT(source), "num-buffers", "1800");
    // `pattern` holds space-separated key=value settings that are applied as strings to the test
    // source, e.g. "pattern=smpte75 horizontal-speed=3".
    for (const QString& setting : QString::fromStdString(pattern).split(' ')) {
      const QStringList pair = setting.split('=');
      gst_util_set_object_arg(G_OBJECT(source), pair[0].toUtf8().constData(), pair[1].toUtf8().constData());
    }
    const CapsRef caps = CapsRef::Adopt(gst_caps_from_string("video/x-raw,width=320,height=240,framerate=30/1"));
    g_object_set(filter, "caps", caps.get(), nullptr);
    gst_element_link(source, filter);
    const PadRef out = PadRef::Adopt(gst_element_get_static_pad(filter, "src"));
    // The capsfilter's src pad is the capture pin, so the fixed size and rate reach the writer.
    AddPin(u"Capture", PINDIR_OUTPUT, out.get(), PIN_CATEGORY_CAPTURE);
  }
};

struct PictureRow {
  const char* name;
  const char* pattern;
};

class GstAsfWriterRate : public GstAsfWriterTest, public ::testing::WithParamInterface<PictureRow> {};

// The rate is the profile's for pictures that need it; a picture plain
// enough to take less at the finest quantizer is not padded out.
TEST_P(GstAsfWriterRate, AMinuteOfMovingPictureStaysNearTheProfileRate) {
  const auto picture = std::make_shared<MovingPicture>(GetParam().pattern);
  const auto writer = Writer(kVideoOnly56, "minute.asf");
  graph->AddFilter(picture, u"Picture");
  graph->AddFilter(writer, u"ASFWriter1");
  ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, picture, nullptr, writer), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  LONG code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  // Each poll takes one event off the queue and drops it unless it is EC_COMPLETE. The 20 s limit
  // bounds a minute of picture coded faster than live.
  EXPECT_TRUE(gsttest::WaitUntil([&] { return graph->GetEvent(code, param1, param2, 0) == S_OK && code == EC_COMPLETE; },
                                 20s));
  graph->Stop();
  const auto media = gsttest::ProbeMedia(Path("minute.asf"));
  EXPECT_NEAR(media.duration, 60, 0.5);
  // Within 15% of 56,000, that is 47,600 to 64,400 bits a second.
  EXPECT_NEAR(media.bitsPerSecond, 56'000, 56'000 * 0.15);
}

INSTANTIATE_TEST_SUITE_P(Pictures, GstAsfWriterRate,
                         ::testing::Values(PictureRow{"Ball", "pattern=ball motion=wavy animation-mode=frames"},
                                           PictureRow{"ScrollingBars", "pattern=smpte75 horizontal-speed=3"},
                                           PictureRow{"ZonePlate", "pattern=zone-plate kt=2 kx2=20 ky2=20"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A live test tone with one output.
class ToneSource : public GstFilter {
 public:
  // Live, so the tone arrives in real time and the file's duration can be held to Record's wall
  // time.
  ToneSource() : GstFilter(GUID{}, u"Tone") {
    GstElement* source = AddElement("audiotestsrc");
    g_object_set(source, "is-live", TRUE, nullptr);
    const PadRef out = PadRef::Adopt(gst_element_get_static_pad(source, "src"));
    AddPin(u"Out", PINDIR_OUTPUT, out.get());
  }
};

struct StreamsRow {
  const char* name;
  std::size_t profile;
  bool withCamera;
  std::vector<std::string> codecs;
};

class GstAsfWriterStreams : public GstAsfWriterTest, public ::testing::WithParamInterface<StreamsRow> {};

TEST_P(GstAsfWriterStreams, EveryConnectedStreamIsInTheFile) {
  const auto writer = Writer(GetParam().profile, "streams.asf");
  const auto tone = std::make_shared<ToneSource>();
  graph->AddFilter(writer, u"ASFWriter1");
  graph->AddFilter(tone, u"Tone");
  // The tone goes straight to the writer's audio input, without the builder.
  ASSERT_EQ(graph->Connect(tone->Pins().front(), writer->AudioInput()), S_OK);
  if (GetParam().withCamera)
    ASSERT_EQ(builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, camera, nullptr, writer), S_OK);
  const double recorded = Record(3s);
  const auto media = gsttest::ProbeMedia(Path("streams.asf"));
  std::vector<std::string> codecs;
  for (const auto& stream : media.streams) codecs.push_back(stream.codec);
  // Codecs in the order the probe lists the file's streams.
  EXPECT_EQ(codecs, GetParam().codecs);
  EXPECT_NEAR(media.duration, recorded, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GstAsfWriterStreams,
                         ::testing::Values(StreamsRow{"AudioOnly", 19, false, {"wmav2"}},
                                           StreamsRow{"AudioAndVideo", 0, true, {"wmav2", "wmv2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
