// Our declarations of the CLAP 1.2.2 C ABI: the structs, constants and extension tables that the
// family's plug-ins and our test host use. Layouts are pinned for x86-64 at the end of the file, so a
// member in the wrong place fails the build instead of a host.
//
// Thread tags follow the ABI's own documentation: [main-thread], [audio-thread], [thread-safe],
// with the plug-in's state where it matters ([main-thread & !active], [audio-thread & active & processing]).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// On x86-64 compilers ignore __cdecl, since that target has a single calling convention; the tag
// matters only on 32-bit Windows, where it pins the C convention for every callback.
#define LOWMOSS_CLAP_ABI __cdecl
#else
#define LOWMOSS_CLAP_ABI
#endif

extern "C" {

// ---------------------------------------------------------------------------------------------------------
// Core
// ---------------------------------------------------------------------------------------------------------

struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

inline constexpr uint32_t CLAP_VERSION_MAJOR = 1;
inline constexpr uint32_t CLAP_VERSION_MINOR = 2;
inline constexpr uint32_t CLAP_VERSION_REVISION = 2;
// The test hosts and test descriptors take their clap_version from this constant, so changing the
// three numbers above changes what they report.
inline constexpr clap_version CLAP_VERSION_INIT = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR,
                                                   CLAP_VERSION_REVISION};

// Any 1.x peer speaks our ABI; 0.x drafts do not.
inline constexpr bool clap_version_is_compatible(clap_version v) {
    // Only major is read: {1,0,0} and {1,9,4} pass, {0,26,0} fails.
    return v.major >= 1;
}

typedef uint32_t clap_id;
// All 32 bits set, 4294967295; stands for no id, as in clap_audio_port_info::in_place_pair.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Lengths of char arrays stored inside info structs; changing one moves every later member and
// trips the layout pins at the end.
inline constexpr uint32_t CLAP_NAME_SIZE = 256;
inline constexpr uint32_t CLAP_PATH_SIZE = 1024;

// What the host hands the plug-in at create_plugin; the plug-in reaches host services only through
// these callbacks and the tables that get_extension returns.
struct clap_host {
    ::clap_version clap_version;
    // Opaque to the plug-in; the hosts here store their own object in it and read it back in each
    // callback.
    void* host_data;
    // name, vendor, url and version are plain C strings; the hosts here point them at string
    // literals.
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // [thread-safe] NULL when the host does not offer the extension.
    const void*(LOWMOSS_CLAP_ABI* get_extension)(const clap_host* host, const char* extension_id);
    // [thread-safe] Deactivate and re-activate the plug-in.
    void(LOWMOSS_CLAP_ABI* request_restart)(const clap_host* host);
    // [thread-safe] Activate and start processing.
    void(LOWMOSS_CLAP_ABI* request_process)(const clap_host* host);
    // [thread-safe] Call plugin->on_main_thread() soon.
    void(LOWMOSS_CLAP_ABI* request_callback)(const clap_host* host);
};

// Describes one kind of plug-in that a factory can create; the struct only points at its strings
// and frees none of them.
struct clap_plugin_descriptor {
    ::clap_version clap_version;
    // The key that create_plugin takes as plugin_id.
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // NULL-terminated
};

// Feature words of the descriptor.
#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
// More words that may appear in the features list.
#define CLAP_PLUGIN_FEATURE_UTILITY "utility"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"
#define CLAP_PLUGIN_FEATURE_MONO "mono"

// Declared ahead so clap_plugin::process can take a pointer to it before the full definition.
struct clap_process;

// A plug-in instance is this table of function pointers; each call passes the instance back so the
// plug-in can reach its own state through plugin_data.
struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    // [main-thread] Once, after create_plugin; host extensions are looked up here.
    bool(LOWMOSS_CLAP_ABI* init)(const clap_plugin* plugin);
    // [main-thread & !active]
    void(LOWMOSS_CLAP_ABI* destroy)(const clap_plugin* plugin);
    // [main-thread & !active] frames_count of every later block lies in [min, max].
    bool(LOWMOSS_CLAP_ABI* activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                                     uint32_t max_frames_count);
    // [main-thread & active]
    void(LOWMOSS_CLAP_ABI* deactivate)(const clap_plugin* plugin);
    // [audio-thread & active & !processing]
    bool(LOWMOSS_CLAP_ABI* start_processing)(const clap_plugin* plugin);
    // [audio-thread & active & processing]
    void(LOWMOSS_CLAP_ABI* stop_processing)(const clap_plugin* plugin);
    // [audio-thread & active]
    void(LOWMOSS_CLAP_ABI* reset)(const clap_plugin* plugin);
    // [audio-thread & active & processing] Returns a clap_process_status.
    int32_t(LOWMOSS_CLAP_ABI* process)(const clap_plugin* plugin, const clap_process* process);
    // [thread-safe]
    const void*(LOWMOSS_CLAP_ABI* get_extension)(const clap_plugin* plugin, const char* id);
    // [main-thread] Answer to host->request_callback().
    void(LOWMOSS_CLAP_ABI* on_main_thread)(const clap_plugin* plugin);
};

// The one data symbol a module exports; Module::load looks it up by the name clap_entry and calls
// through these pointers.
struct clap_plugin_entry {
    ::clap_version clap_version;
    // [thread-safe] May be called more than once; each call is paired with a deinit.
    bool(LOWMOSS_CLAP_ABI* init)(const char* plugin_path);
    // [thread-safe]
    void(LOWMOSS_CLAP_ABI* deinit)(void);
    // [thread-safe] NULL for an unknown factory id.
    const void*(LOWMOSS_CLAP_ABI* get_factory)(const char* factory_id);
};

// The id that EntrySession::factory passes to get_factory before casting the answer to
// clap_plugin_factory.
#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"

// Every function receives the factory itself back, so a factory can keep its state beside this
// table.
struct clap_plugin_factory {
    // [thread-safe]
    uint32_t(LOWMOSS_CLAP_ABI* get_plugin_count)(const clap_plugin_factory* factory);
    // [thread-safe] NULL when index is out of range.
    const clap_plugin_descriptor*(LOWMOSS_CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                                           uint32_t index);
    // [main-thread] NULL when the id is unknown or the host unusable.
    const clap_plugin*(LOWMOSS_CLAP_ABI* create_plugin)(const clap_plugin_factory* factory,
                                                        const clap_host* host, const char* plugin_id);
};

// ---------------------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------------------

inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Every event begins with this header, so one list can carry events of any type and size, and a
// reader dispatches on space_id and type.
struct clap_event_header {
    uint32_t size;  // size of the whole event, header included
    uint32_t time;  // sample offset within the block
    uint16_t space_id;
    uint16_t type;
    // Bits of clap_event_flags.
    uint32_t flags;
};

enum clap_event_flags : uint32_t {
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

// Event types of the core space; the numbers are part of the ABI, so none may be renumbered.
enum : uint16_t {
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

// A parameter change at header.time; InputEvents::add_param_value builds one with flags 0 and null
// cookie.
struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;  // -1 for "any"
    // port_index, channel and key also use -1 for any; add_param_value sets all four selectors to
    // -1.
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

// Laid out like clap_event_param_value, with an offset called amount in the last slot; the pins
// check both at offset 48.
struct clap_event_param_mod {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};

// One struct serves both gesture event types; the header's type tells begin from end.
struct clap_event_param_gesture {
    clap_event_header header;
    clap_id param_id;
};

// Song positions (beats and seconds) are fixed point with this factor.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
// 2^31 = 2147483648 units per beat or second, so an int64 position reaches about 4.29 billion
// beats or seconds.
inline constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t(1) << 31;
inline constexpr int64_t CLAP_SECTIME_FACTOR = int64_t(1) << 31;

// Single-bit flags combined in clap_event_transport::flags; make_transport stores whatever mix its
// caller passes.
enum clap_transport_flags : uint32_t {
    CLAP_TRANSPORT_HAS_TEMPO = 1u << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1u << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1u << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

// make_transport fills header, flags, tempo, both song positions and the time signature, and
// leaves the loop, tempo_inc and bar fields zero.
struct clap_event_transport {
    clap_event_header header;
    uint32_t flags;  // clap_transport_flags
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;      // BPM
    double tempo_inc;  // per sample
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    // Time signature as numerator over denominator, e.g. 3 and 4 for 3/4.
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// The host's read-only event list; ctx points at the host object that answers size and get, as
// InputEvents does.
struct clap_input_events {
    void* ctx;
    // [audio-thread]
    uint32_t(LOWMOSS_CLAP_ABI* size)(const clap_input_events* list);
    // [audio-thread] Events are sorted by time; an index out of range may give NULL.
    const clap_event_header*(LOWMOSS_CLAP_ABI* get)(const clap_input_events* list, uint32_t index);
};

// ctx again points at host state; OutputEvents keeps a byte copy of each event it accepts.
struct clap_output_events {
    void* ctx;
    // [audio-thread] False when the host could not take the event.
    bool(LOWMOSS_CLAP_ABI* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---------------------------------------------------------------------------------------------------------
// Process
// ---------------------------------------------------------------------------------------------------------

struct clap_audio_buffer {
    // One pointer per channel, indexed by channel number; AudioBuffers fills only data32 and
    // leaves data64 null.
    float** data32;
    double** data64;
    // The number of entries in the data32 or data64 array.
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;  // bit i: channel i holds one value for the whole block
};

typedef int32_t clap_process_status;
enum : clap_process_status {
    // Zero is the error value, so a zero-initialised status reads as failure.
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// AudioBuffers::process builds one per call, pointing at its own buffers and the caller's events
// and transport.
struct clap_process {
    int64_t steady_time;  // -1 when unknown
    // The number of samples the plug-in may touch in each channel array of this call.
    uint32_t frames_count;
    const clap_event_transport* transport;  // NULL for a free-running host
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    // The number of clap_audio_buffer entries behind audio_inputs and audio_outputs, one per port.
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// ---------------------------------------------------------------------------------------------------------
// Streams: bytes moved, 0 at the end (read), -1 on error; a call may move fewer bytes than asked.
// ---------------------------------------------------------------------------------------------------------

struct clap_istream {
    // Host-side state that read reaches; the stream itself is passed back in each call.
    void* ctx;
    // A reader loops, advancing its own buffer by each count, until it has what it needs or gets 0
    // or -1.
    int64_t(LOWMOSS_CLAP_ABI* read)(const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream {
    void* ctx;
    // A writer loops likewise, advancing buffer by each count, until every byte is written or -1
    // comes back.
    int64_t(LOWMOSS_CLAP_ABI* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.audio-ports"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
// Values for clap_audio_port_info::port_type and the configuration's main port types.
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"

// Bits of clap_audio_port_info::flags.
enum : uint32_t {
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

// Filled by the plug-in through clap_plugin_audio_ports::get, one port per call.
struct clap_audio_port_info {
    clap_id id;
    // The name is stored inside the struct rather than pointed to, which is why the struct is 288
    // bytes.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;  // CLAP_PORT_MONO, CLAP_PORT_STEREO or NULL
    clap_id in_place_pair;  // CLAP_INVALID_ID when none
};

// count answers per direction; get fills info for an index from 0 to count minus 1 in that
// direction.
struct clap_plugin_audio_ports {
    // [main-thread]
    uint32_t(LOWMOSS_CLAP_ABI* count)(const clap_plugin* plugin, bool is_input);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                                clap_audio_port_info* info);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.audio-ports-config"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_AUDIO_PORTS_CONFIG "clap.audio-ports-config"

// One port layout; select switches to it by id.
struct clap_audio_ports_config {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config {
    // [main-thread]
    uint32_t(LOWMOSS_CLAP_ABI* count)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get)(const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    // [main-thread & !active] False for an unknown id or while active.
    bool(LOWMOSS_CLAP_ABI* select)(const clap_plugin* plugin, clap_id config_id);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.params"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_PARAMS "clap.params"

// Bits of clap_param_info::flags; the jump from bit 5 to bit 15 keeps the ABI's own bit numbers.
enum : uint32_t {
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};

// Filled through clap_plugin_params::get_info, one parameter index per call.
struct clap_param_info {
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    // A second fixed array, 1024 bytes, which places min_value at offset 1296.
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

// get_info takes a parameter index; the other calls name a parameter by its clap_id.
struct clap_plugin_params {
    // [main-thread]
    uint32_t(LOWMOSS_CLAP_ABI* count)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* info);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
    // [main-thread] Writes a NUL-terminated text of at most size bytes.
    bool(LOWMOSS_CLAP_ABI* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value,
                                          char* display, uint32_t size);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* display,
                                          double* value);
    // [active ? audio-thread : main-thread] Never at the same time as process.
    void(LOWMOSS_CLAP_ABI* flush)(const clap_plugin* plugin, const clap_input_events* in,
                                  const clap_output_events* out);
};

// Flags for clap_host_params::rescan; FakeHost stores the last flags it received and counts the
// calls.
enum : uint32_t {
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

// Flags for clap_host_params::clear.
enum : uint32_t {
    CLAP_PARAM_CLEAR_ALL = 1u << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2,
};

// FakeHost hands out a table of this type under CLAP_EXT_PARAMS.
struct clap_host_params {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* rescan)(const clap_host* host, uint32_t flags);
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    // [thread-safe, !audio-thread]
    void(LOWMOSS_CLAP_ABI* request_flush)(const clap_host* host);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.state"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_STATE "clap.state"

// save writes the plug-in's state to the stream and load reads it back; the test host's
// OutputStream and InputStream can stand behind these.
struct clap_plugin_state {
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* save)(const clap_plugin* plugin, const clap_ostream* stream);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* load)(const clap_plugin* plugin, const clap_istream* stream);
};

// FakeHost counts every mark_dirty call.
struct clap_host_state {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* mark_dirty)(const clap_host* host);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.latency", "clap.tail", "clap.render"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_LATENCY "clap.latency"

struct clap_plugin_latency {
    // [main-thread & active] In samples.
    uint32_t(LOWMOSS_CLAP_ABI* get)(const clap_plugin* plugin);
};

// Lets the plug-in tell the host that its latency answer has changed.
struct clap_host_latency {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* changed)(const clap_host* host);
};

#define CLAP_EXT_TAIL "clap.tail"

struct clap_plugin_tail {
    // [main-thread, audio-thread] In samples; INT32_MAX or more means infinite.
    uint32_t(LOWMOSS_CLAP_ABI* get)(const clap_plugin* plugin);
};

// Lets the plug-in tell the host that its tail answer has changed.
struct clap_host_tail {
    // [audio-thread]
    void(LOWMOSS_CLAP_ABI* changed)(const clap_host* host);
};

#define CLAP_EXT_RENDER "clap.render"

// The mode passed to clap_plugin_render::set.
typedef int32_t clap_plugin_render_mode;
enum : clap_plugin_render_mode {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

struct clap_plugin_render {
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* set)(const clap_plugin* plugin, clap_plugin_render_mode mode);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.remote-controls/2" (and the draft id older hosts ask for)
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_REMOTE_CONTROLS "clap.remote-controls/2"
// A second id for the same extension; both ids name one table of the same type.
#define CLAP_EXT_REMOTE_CONTROLS_COMPAT "clap.remote-controls.draft/2"
// Every page holds exactly this many parameter ids.
inline constexpr uint32_t CLAP_REMOTE_CONTROLS_COUNT = 8;

struct clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    // Eight ids of 4 bytes each, 32 bytes.
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];
    bool is_for_preset;
};

struct clap_plugin_remote_controls {
    // [main-thread]
    uint32_t(LOWMOSS_CLAP_ABI* count)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get)(const clap_plugin* plugin, uint32_t page_index,
                                clap_remote_controls_page* page);
};

struct clap_host_remote_controls {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* changed)(const clap_host* host);
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* suggest_page)(const clap_host* host, clap_id page_id);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.gui"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_COCOA "cocoa"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WAYLAND "wayland"

// Window handle types for the union in clap_window.
typedef void* clap_hwnd;
typedef void* clap_nsview;
// unsigned long is 8 bytes on Linux but 4 on 64-bit Windows; the union stays 8 bytes on both
// because it also holds pointers.
typedef unsigned long clap_xwnd;

// api says which union member holds the handle, e.g. CLAP_WINDOW_API_X11 selects x11.
struct clap_window {
    const char* api;
    union {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
};

// Three bools fill bytes 0 to 2, one padding byte aligns the two uint32 fields to offsets 4 and 8,
// 12 bytes in all.
struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// Sizes are physical pixels on win32 and x11.
struct clap_plugin_gui {
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* create)(const clap_plugin* plugin, const char* api, bool is_floating);
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* destroy)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* set_scale)(const clap_plugin* plugin, double scale);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* can_resize)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* set_parent)(const clap_plugin* plugin, const clap_window* window);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* set_transient)(const clap_plugin* plugin, const clap_window* window);
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* suggest_title)(const clap_plugin* plugin, const char* title);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* show)(const clap_plugin* plugin);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* hide)(const clap_plugin* plugin);
};

// Callbacks a plug-in's GUI uses to ask the host for size and visibility changes and to report a
// closed window.
struct clap_host_gui {
    // [thread-safe & !floating]
    void(LOWMOSS_CLAP_ABI* resize_hints_changed)(const clap_host* host);
    // [thread-safe & !floating]
    bool(LOWMOSS_CLAP_ABI* request_resize)(const clap_host* host, uint32_t width, uint32_t height);
    // [thread-safe]
    bool(LOWMOSS_CLAP_ABI* request_show)(const clap_host* host);
    // [thread-safe]
    bool(LOWMOSS_CLAP_ABI* request_hide)(const clap_host* host);
    // [thread-safe] The window was closed (or lost, when was_destroyed).
    void(LOWMOSS_CLAP_ABI* closed)(const clap_host* host, bool was_destroyed);
};

// ---------------------------------------------------------------------------------------------------------
// "clap.timer-support", "clap.posix-fd-support"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"

struct clap_plugin_timer_support {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

// register_timer writes an id through timer_id; that id is what unregister_timer takes and
// on_timer receives.
struct clap_host_timer_support {
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* register_timer)(const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* unregister_timer)(const clap_host* host, clap_id timer_id);
};

#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"

typedef uint32_t clap_posix_fd_flags;
// Bits that can be combined in one flags value.
enum : clap_posix_fd_flags {
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

struct clap_plugin_posix_fd_support {
    // [main-thread]
    void(LOWMOSS_CLAP_ABI* on_fd)(const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
};

// modify_fd changes the flags of a descriptor registered earlier.
struct clap_host_posix_fd_support {
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* register_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* modify_fd)(const clap_host* host, int fd, clap_posix_fd_flags flags);
    // [main-thread]
    bool(LOWMOSS_CLAP_ABI* unregister_fd)(const clap_host* host, int fd);
};

// ---------------------------------------------------------------------------------------------------------
// Host-only: "clap.log", "clap.thread-check"
// ---------------------------------------------------------------------------------------------------------

#define CLAP_EXT_LOG "clap.log"

// The severity passed to clap_host_log::log; FakeHost stores it with each message.
typedef int32_t clap_log_severity;
enum : clap_log_severity {
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_log {
    // [thread-safe]
    void(LOWMOSS_CLAP_ABI* log)(const clap_host* host, clap_log_severity severity, const char* message);
};

#define CLAP_EXT_THREAD_CHECK "clap.thread-check"

// FakeHost answers true for its constructing thread and, until an audio thread is named, true for
// is_audio_thread on any thread.
struct clap_host_thread_check {
    // [thread-safe]
    bool(LOWMOSS_CLAP_ABI* is_main_thread)(const clap_host* host);
    // [thread-safe]
    bool(LOWMOSS_CLAP_ABI* is_audio_thread)(const clap_host* host);
};

}  // extern "C"

// ---------------------------------------------------------------------------------------------------------
// Layout pins (x86-64, Linux and Windows alike).
// ---------------------------------------------------------------------------------------------------------
#if defined(__x86_64__) || defined(_M_X64)
namespace lowmoss::clap::abi_layout {

// Every size below assumes a 1-byte bool and 8-byte pointers, so these two are checked first.
static_assert(sizeof(bool) == 1);
static_assert(sizeof(void*) == 8);

// Three uint32 fields, 12 bytes, alignment 4.
static_assert(sizeof(clap_version) == 12);
// The 12-byte version is padded to 16 so the first function pointer is 8-byte aligned; three
// pointers then end at 40.
static_assert(sizeof(clap_plugin_entry) == 40);
static_assert(offsetof(clap_plugin_entry, init) == 16);
static_assert(offsetof(clap_plugin_entry, deinit) == 24);
static_assert(offsetof(clap_plugin_entry, get_factory) == 32);
// Three function pointers, 24 bytes.
static_assert(sizeof(clap_plugin_factory) == 24);

// Version and padding fill 16 bytes, then nine pointers: 16 + 9 × 8 = 88, with features last at
// 80.
static_assert(sizeof(clap_plugin_descriptor) == 88);
static_assert(offsetof(clap_plugin_descriptor, id) == 16);
static_assert(offsetof(clap_plugin_descriptor, features) == 80);

// Two data pointers and ten function pointers, 12 × 8 = 96 bytes with no padding.
static_assert(sizeof(clap_plugin) == 96);
static_assert(offsetof(clap_plugin, plugin_data) == 8);
static_assert(offsetof(clap_plugin, init) == 16);
static_assert(offsetof(clap_plugin, activate) == 32);
static_assert(offsetof(clap_plugin, reset) == 64);
static_assert(offsetof(clap_plugin, process) == 72);
static_assert(offsetof(clap_plugin, get_extension) == 80);
static_assert(offsetof(clap_plugin, on_main_thread) == 88);

// Version padded to 16, five data pointers from 16 to 56, four callbacks from 56 to 88.
static_assert(sizeof(clap_host) == 88);
static_assert(offsetof(clap_host, host_data) == 16);
static_assert(offsetof(clap_host, name) == 24);
static_assert(offsetof(clap_host, get_extension) == 56);
static_assert(offsetof(clap_host, request_restart) == 64);
static_assert(offsetof(clap_host, request_callback) == 80);

// steady_time 0 to 8, frames_count 8 to 12, four padding bytes, three pointers 16 to 40, two
// counts 40 to 48, two event-list pointers 48 to 64.
static_assert(sizeof(clap_process) == 64);
static_assert(offsetof(clap_process, frames_count) == 8);
static_assert(offsetof(clap_process, transport) == 16);
static_assert(offsetof(clap_process, audio_inputs) == 24);
static_assert(offsetof(clap_process, audio_outputs) == 32);
static_assert(offsetof(clap_process, audio_inputs_count) == 40);
static_assert(offsetof(clap_process, audio_outputs_count) == 44);
static_assert(offsetof(clap_process, in_events) == 48);
static_assert(offsetof(clap_process, out_events) == 56);

// Two pointers 0 to 16, channel_count and latency 16 to 24, constant_mask 24 to 32.
static_assert(sizeof(clap_audio_buffer) == 32);
static_assert(offsetof(clap_audio_buffer, data64) == 8);
static_assert(offsetof(clap_audio_buffer, channel_count) == 16);
static_assert(offsetof(clap_audio_buffer, latency) == 20);
static_assert(offsetof(clap_audio_buffer, constant_mask) == 24);

// 4 + 4 + 2 + 2 + 4 = 16 bytes with no padding.
static_assert(sizeof(clap_event_header) == 16);
static_assert(offsetof(clap_event_header, time) == 4);
static_assert(offsetof(clap_event_header, space_id) == 8);
static_assert(offsetof(clap_event_header, type) == 10);
static_assert(offsetof(clap_event_header, flags) == 12);

// After header and flags, four padding bytes put song_pos_beats at 24; nine 8-byte fields run to
// 96, then bar_number and the two uint16 signature fields fill 96 to 104.
static_assert(sizeof(clap_event_transport) == 104);
static_assert(offsetof(clap_event_transport, flags) == 16);
static_assert(offsetof(clap_event_transport, song_pos_beats) == 24);
static_assert(offsetof(clap_event_transport, song_pos_seconds) == 32);
static_assert(offsetof(clap_event_transport, tempo) == 40);
static_assert(offsetof(clap_event_transport, tempo_inc) == 48);
static_assert(offsetof(clap_event_transport, loop_start_beats) == 56);
static_assert(offsetof(clap_event_transport, loop_end_seconds) == 80);
static_assert(offsetof(clap_event_transport, bar_start) == 88);
static_assert(offsetof(clap_event_transport, bar_number) == 96);
static_assert(offsetof(clap_event_transport, tsig_num) == 100);
static_assert(offsetof(clap_event_transport, tsig_denom) == 102);

// param_id at 16 to 20 is followed by four padding bytes so cookie sits at 24; note_id and the
// three int16 fields end at 42, and value is aligned up to 48, giving 56.
static_assert(sizeof(clap_event_param_value) == 56);
static_assert(offsetof(clap_event_param_value, param_id) == 16);
static_assert(offsetof(clap_event_param_value, cookie) == 24);
static_assert(offsetof(clap_event_param_value, note_id) == 32);
static_assert(offsetof(clap_event_param_value, port_index) == 36);
static_assert(offsetof(clap_event_param_value, channel) == 38);
static_assert(offsetof(clap_event_param_value, key) == 40);
static_assert(offsetof(clap_event_param_value, value) == 48);
static_assert(sizeof(clap_event_param_mod) == 56);
static_assert(offsetof(clap_event_param_mod, amount) == 48);
// Header plus one uint32 with alignment 4, so 20 bytes and no tail padding.
static_assert(sizeof(clap_event_param_gesture) == 20);

// ctx plus two callbacks for the input list; ctx plus one callback for the output list and for
// each stream.
static_assert(sizeof(clap_input_events) == 24);
static_assert(sizeof(clap_output_events) == 16);
static_assert(sizeof(clap_istream) == 16);
static_assert(sizeof(clap_ostream) == 16);

// id 0 to 4, the 256-byte name 4 to 260, flags and channel_count to 268, padding to 272 for
// port_type, in_place_pair at 280, tail padding to 288.
static_assert(sizeof(clap_audio_port_info) == 288);
static_assert(offsetof(clap_audio_port_info, name) == 4);
static_assert(offsetof(clap_audio_port_info, flags) == 260);
static_assert(offsetof(clap_audio_port_info, channel_count) == 264);
static_assert(offsetof(clap_audio_port_info, port_type) == 272);
static_assert(offsetof(clap_audio_port_info, in_place_pair) == 280);
static_assert(sizeof(clap_plugin_audio_ports) == 16);

// Each bool is followed by padding: has_main_input at 268 pushes its count to 272 and its pointer
// to 280; the output trio repeats this from 288 and ends at 304.
static_assert(sizeof(clap_audio_ports_config) == 304);
static_assert(offsetof(clap_audio_ports_config, name) == 4);
static_assert(offsetof(clap_audio_ports_config, input_port_count) == 260);
static_assert(offsetof(clap_audio_ports_config, output_port_count) == 264);
static_assert(offsetof(clap_audio_ports_config, has_main_input) == 268);
static_assert(offsetof(clap_audio_ports_config, main_input_channel_count) == 272);
static_assert(offsetof(clap_audio_ports_config, main_input_port_type) == 280);
static_assert(offsetof(clap_audio_ports_config, has_main_output) == 288);
static_assert(offsetof(clap_audio_ports_config, main_output_channel_count) == 292);
static_assert(offsetof(clap_audio_ports_config, main_output_port_type) == 296);
static_assert(sizeof(clap_plugin_audio_ports_config) == 24);

// name 16 to 272 and module 272 to 1296 hold 1280 bytes of text; three doubles then end at 1320.
static_assert(sizeof(clap_param_info) == 1320);
static_assert(offsetof(clap_param_info, flags) == 4);
static_assert(offsetof(clap_param_info, cookie) == 8);
static_assert(offsetof(clap_param_info, name) == 16);
static_assert(offsetof(clap_param_info, module) == 272);
static_assert(offsetof(clap_param_info, min_value) == 1296);
static_assert(offsetof(clap_param_info, max_value) == 1304);
static_assert(offsetof(clap_param_info, default_value) == 1312);
// Six callbacks, 48 bytes.
static_assert(sizeof(clap_plugin_params) == 48);
static_assert(sizeof(clap_host_params) == 24);

static_assert(sizeof(clap_plugin_state) == 16);
static_assert(sizeof(clap_host_state) == 8);
static_assert(sizeof(clap_plugin_latency) == 8);
static_assert(sizeof(clap_host_latency) == 8);
static_assert(sizeof(clap_plugin_tail) == 8);
static_assert(sizeof(clap_host_tail) == 8);
static_assert(sizeof(clap_plugin_render) == 16);

// 256 + 4 + 256 + 8 × 4 + 1 = 549 bytes, rounded up to 552 by the 4-byte alignment of the ids.
static_assert(sizeof(clap_remote_controls_page) == 552);
static_assert(offsetof(clap_remote_controls_page, page_id) == 256);
static_assert(offsetof(clap_remote_controls_page, page_name) == 260);
static_assert(offsetof(clap_remote_controls_page, param_ids) == 516);
static_assert(offsetof(clap_remote_controls_page, is_for_preset) == 548);
static_assert(sizeof(clap_plugin_remote_controls) == 16);
static_assert(sizeof(clap_host_remote_controls) == 16);

// The api pointer plus an 8-byte union; x11 shares offset 8 with the other members on both
// systems.
static_assert(sizeof(clap_window) == 16);
static_assert(offsetof(clap_window, x11) == 8);
static_assert(sizeof(clap_gui_resize_hints) == 12);
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert(offsetof(clap_gui_resize_hints, aspect_ratio_height) == 8);
// Fifteen GUI callbacks on the plug-in side and five on the host side, 8 bytes each.
static_assert(sizeof(clap_plugin_gui) == 15 * 8);
static_assert(sizeof(clap_host_gui) == 5 * 8);

static_assert(sizeof(clap_plugin_timer_support) == 8);
static_assert(sizeof(clap_host_timer_support) == 16);
static_assert(sizeof(clap_plugin_posix_fd_support) == 8);
static_assert(sizeof(clap_host_posix_fd_support) == 24);
static_assert(sizeof(clap_host_log) == 8);
static_assert(sizeof(clap_host_thread_check) == 16);

}  // namespace lowmoss::clap::abi_layout
#endif
