// OggEncoder -- encodes 16-bit PCM as an Ogg Vorbis file, the same bytes on every run.
#include "gen/OggEncoder.h"

#include <vorbis/vorbisenc.h>

namespace {

// Frames handed to the analyser at a time.
constexpr int kOggBlockFrames = 1024;

// A page's bytes are its header followed by its body, so appending both in this order writes the
// page as it is stored in the file.
void OggAppendPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

class OggVorbisWriter {
public:
    // The info and comment are set up here so that the destructor can always clear them, even when
    // Open was never called or failed.
    OggVorbisWriter()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // The flags record how far Open got, so a partly failed Open clears only the parts it set up,
    // in reverse order of setup.
    ~OggVorbisWriter()
    {
        if (streamOpen)
            ogg_stream_clear(&stream);
        if (blockOpen)
            vorbis_block_clear(&block);
        if (stateOpen)
            vorbis_dsp_clear(&state);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // Each step runs only if the one before it succeeded. The method returns false when
    // libvorbisenc refuses the channel count, rate or quality. Open must succeed before Write or
    // Finish is called.
    bool Open(int channels, int sampleRate, float quality, int serialNumber)
    {
        if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0)
            return false;
        stateOpen = vorbis_analysis_init(&state, &info) == 0;
        blockOpen = stateOpen && vorbis_block_init(&state, &block) == 0;
        streamOpen = blockOpen && ogg_stream_init(&stream, serialNumber) == 0;
        return streamOpen && WriteHeaders();
    }

    // The interleaved samples are scaled into per-channel float buffers, so -32768 becomes -1.0
    // and 16384 becomes 0.5. frames must hold frameCount times channels values.
    void Write(const int16_t* frames, int frameCount, int channels)
    {
        float** buffer = vorbis_analysis_buffer(&state, frameCount);
        for (int frame = 0; frame < frameCount; ++frame) {
            for (int channel = 0; channel < channels; ++channel)
                buffer[channel][frame] = static_cast<float>(frames[frame * channels + channel]) / 32768.0f;
        }
        vorbis_analysis_wrote(&state, frameCount);
        Drain(false);
    }

    // Writing zero frames marks the end of the stream, so Drain(true) emits the last packets and
    // flushes the final partial page; the bytes are then moved out.
    std::vector<uint8_t> Finish()
    {
        vorbis_analysis_wrote(&state, 0);
        Drain(true);
        return std::move(bytes);
    }

private:
    // The three header packets are flushed straight away, so the first audio packet starts on a
    // page of its own.
    bool WriteHeaders()
    {
        ogg_packet identification;
        ogg_packet comments;
        ogg_packet codebooks;
        if (vorbis_analysis_headerout(&state, &comment, &identification, &comments, &codebooks) != 0)
            return false;
        ogg_stream_packetin(&stream, &identification);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &codebooks);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0)
            OggAppendPage(page, bytes);
        return true;
    }

    // ogg_stream_pageout emits only full pages; the partial page left over is flushed only when
    // last is true.
    void Drain(bool last)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&state, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&state, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    OggAppendPage(page, bytes);
            }
        }
        while (last && ogg_stream_flush(&stream, &page) != 0)
            OggAppendPage(page, bytes);
    }

    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state state{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool stateOpen = false;
    bool blockOpen = false;
    bool streamOpen = false;
    std::vector<uint8_t> bytes;
};

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int sampleRate,
                                     float quality, int serialNumber)
{
    OggVorbisWriter writer;
    if (channels < 1 || !writer.Open(channels, sampleRate, quality, serialNumber))
        return {};
    // A trailing partial frame is dropped: 5 samples in 2 channels make 2 frames, and the fifth
    // sample is ignored.
    int frameCount = static_cast<int>(samples.size()) / channels;
    for (int first = 0; first < frameCount; first += kOggBlockFrames) {
        // The last chunk takes whatever remains: 2500 frames are sent as 1024, 1024 and 452.
        int count = frameCount - first < kOggBlockFrames ? frameCount - first : kOggBlockFrames;
        writer.Write(samples.data() + static_cast<size_t>(first) * channels, count, channels);
    }
    return writer.Finish();
}
