// OpenAlStreamer -- plays Ogg Vorbis streams on OpenAL sources: decodes chunks into a short queue of recycled buffers.
#include "audio/OpenAlStreamer.h"

#include "audio/OpenAlErrorReport.h"
#include "core/DebugSystem.h"

#include <bit>

namespace {

// ov_read's word layout: 16-bit signed samples in the machine's own byte order.
constexpr int kOggBigEndian = std::endian::native == std::endian::big ? 1 : 0;
constexpr int kOggWordBytes = 2;
constexpr int kOggSigned = 1;

} // namespace

// The one decode buffer is sized once and shared by every source. Each `DecodeChunk` writes into
// it and `QueueChunk` uploads from it, so a chunk must be queued before the next one is decoded.
OpenAlStreamer::OpenAlStreamer() : decodeBuffer(kChunkBytes) {}

void OpenAlStreamer::Start(OpenAlSource& source, const OggMemoryData* stream)
{
    // Restarting a source first gives its buffers back to the pool and clears its old decoder, so
    // `openDecoders` stays balanced.
    if (source.decoderOpen)
        Stop(source);
    source.reader.Open(stream);
    // The format stays 0 unless the channel count is readable, and `PlaysAsQueued` compares every
    // link against it.
    source.format = 0;
    source.decodedLastPass = false;
    if (ov_open_callbacks(&source.reader, &source.decoder, nullptr, 0, OggMemoryReader::GetCallbacks()) != 0) {
        DebugSystem::Print(kPrintDeveloper, "Couldn't decode %s: not an Ogg Vorbis stream\n", stream->name.c_str());
        return;
    }
    source.decoderOpen = true;
    ++openDecoders;
    vorbis_info* info = ov_info(&source.decoder, -1);
    if (!info || (info->channels != 1 && info->channels != 2)) {
        DebugSystem::Print(kPrintWarning, "Couldn't play %s: %d channels are not read\n", stream->name.c_str(),
                           info ? info->channels : 0);
        // The decoder stays open and counted here, with `streaming` not set; the next `Start` or
        // `Stop` clears it.
        return;
    }
    source.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    source.sampleRate = static_cast<ALsizei>(info->rate);
    // Reset on each start, so `SkipLink` warns again about each left-out link.
    source.lastLinkTold = 0;
    // Opened over a chained file the decoder stands at the start of its second link.
    if (ov_streams(&source.decoder) > 1)
        ov_pcm_seek(&source.decoder, 0);
    // Every slot takes a buffer even when its chunk decodes to nothing. That buffer stays unqueued
    // in its slot, and `Stop` returns it to the pool.
    for (ALuint& slot : source.streamBuffers) {
        slot = TakeBuffer();
        int32_t bytes = DecodeChunk(source);
        if (bytes > 0)
            QueueChunk(source, slot, bytes);
        source.decodedLastPass = source.decodedLastPass || bytes > 0;
    }
    alSourcePlay(source.name);
    ReportOpenAlError();
    source.streaming = true;
}

void OpenAlStreamer::Refill(OpenAlSource& source)
{
    ALint processed = 0;
    alGetSourcei(source.name, AL_BUFFERS_PROCESSED, &processed);
    ReportOpenAlError();
    // Reset only when a buffer was processed: a call that processed nothing keeps the previous
    // pass's value.
    if (processed > 0)
        source.decodedLastPass = false;
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source.name, 1, &buffer);
        ReportOpenAlError();
        int32_t bytes = DecodeChunk(source);
        // At the end of a looping stream the decoder seeks back to the first sample and fills the
        // same buffer, so no buffer is lost to the seam. A stream with no samples still yields 0
        // and leaves the buffer out.
        if (bytes == 0 && source.streamLoops) {
            ov_pcm_seek(&source.decoder, 0);
            bytes = DecodeChunk(source);
        }
        // A buffer that got nothing stays out of the queue; its name stays in its slot.
        if (bytes > 0)
            QueueChunk(source, buffer, bytes);
        source.decodedLastPass = source.decodedLastPass || bytes > 0;
    }
    ALint state = 0;
    ALint queued = 0;
    alGetSourcei(source.name, AL_SOURCE_STATE, &state);
    ReportOpenAlError();
    alGetSourcei(source.name, AL_BUFFERS_QUEUED, &queued);
    ReportOpenAlError();
    // A source that ran dry stopped playing by itself; it restarts only if this pass queued
    // something.
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(source.name);
        ReportOpenAlError();
    }
}

void OpenAlStreamer::Stop(OpenAlSource& source)
{
    alSourceStop(source.name);
    ReportOpenAlError();
    // Queued buffers are unqueued after the stop, then `AL_BUFFER` 0 detaches whatever remains
    // attached.
    ALint processed = 0;
    alGetSourcei(source.name, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source.name, 1, &buffer);
        ReportOpenAlError();
    }
    alSourcei(source.name, AL_BUFFER, 0);
    ReportOpenAlError();
    // Slots are zeroed after pooling, so a second `Stop` adds no name twice.
    for (ALuint& slot : source.streamBuffers) {
        if (slot != 0)
            freeBuffers.push_back(slot);
        slot = 0;
    }
    // `ov_clear` runs once per successful open, matching the increment in `Start`.
    if (source.decoderOpen) {
        ov_clear(&source.decoder);
        --openDecoders;
    }
    source.decoderOpen = false;
    source.streaming = false;
    source.streamLoops = false;
    source.reader.Close();
}

void OpenAlStreamer::DeleteFreeBuffers()
{
    // Only pooled names are deleted; names still held in a source's slots are not.
    for (ALuint buffer : freeBuffers) {
        alDeleteBuffers(1, &buffer);
        ReportOpenAlError();
    }
    freeBuffers.clear();
}

int32_t OpenAlStreamer::DecodeChunk(OpenAlSource& source)
{
    int32_t total = 0;
    // Reads continue at offset `total` until the chunk is full. For example, at `total` 40960 only
    // 3140 bytes are asked for.
    while (total < static_cast<int32_t>(kChunkBytes)) {
        int bitstream = 0;
        long got = ov_read(&source.decoder, decodeBuffer.data() + total, static_cast<int>(kChunkBytes) - total,
                           kOggBigEndian, kOggWordBytes, kOggSigned, &bitstream);
        // 0 is the end of the stream; below 0 a damaged stretch, which ends the chunk early.
        if (got <= 0)
            break;
        // Bytes from a link of another format are not counted, so the next read overwrites them.
        if (PlaysAsQueued(source, bitstream))
            total += static_cast<int32_t>(got);
        else
            SkipLink(source, bitstream);
    }
    return total;
}

bool OpenAlStreamer::PlaysAsQueued(OpenAlSource& source, int link)
{
    vorbis_info* info = ov_info(&source.decoder, link);
    if (!info || info->channels < 1 || info->channels > 2)
        return false;
    return (info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16) == source.format &&
           info->rate == source.sampleRate;
}

void OpenAlStreamer::SkipLink(OpenAlSource& source, int link)
{
    vorbis_info* info = ov_info(&source.decoder, link);
    // Link 0 is never told, since `lastLinkTold` starts at 0. Links are told only in rising order.
    if (link > source.lastLinkTold && info) {
        source.lastLinkTold = link;
        const OggMemoryData* stream = source.reader.GetStream();
        DebugSystem::Print(kPrintWarning, "Couldn't play link %d of %s: its %d channels at %ld Hz are not the first "
                           "link's; left out\n", link + 1, stream ? stream->name.c_str() : "?", info->channels,
                           info->rate);
    }
    ogg_int64_t end = 0;
    // The skipped link ends at the sum of the sample counts of links 0 to `link`. With links of
    // 1000 and 500 samples, skipping link 1 seeks to 1500. An unknown length (negative) leaves the
    // decoder where it is.
    for (int i = 0; i <= link; ++i) {
        ogg_int64_t length = ov_pcm_total(&source.decoder, i);
        if (length < 0)
            return;
        end += length;
    }
    ov_pcm_seek(&source.decoder, end);
}

ALuint OpenAlStreamer::TakeBuffer()
{
    // A pooled name is reused before a new one is generated.
    if (!freeBuffers.empty()) {
        ALuint buffer = freeBuffers.front();
        freeBuffers.pop_front();
        return buffer;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    ReportOpenAlError();
    return buffer;
}

void OpenAlStreamer::QueueChunk(OpenAlSource& source, ALuint buffer, int32_t bytes)
{
    // The source's format and rate label the bytes; the buffer then goes to the back of the queue.
    alBufferData(buffer, source.format, decodeBuffer.data(), bytes, source.sampleRate);
    ReportOpenAlError();
    alSourceQueueBuffers(source.name, 1, &buffer);
    ReportOpenAlError();
}
