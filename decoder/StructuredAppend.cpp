#include "decoder/StructuredAppend.h"

#include <algorithm>

#include "decoder/decode/ByteEncoding.h"
#include "decoder/decode/ShiftJis.h"

namespace velmira::decoder {

namespace {

constexpr int kMostSymbols = 16;

std::uint8_t XorOf(const std::string& bytes) {
    std::uint8_t parity = 0;
    for (const char b : bytes)
        parity ^= static_cast<std::uint8_t>(b);
    return parity;
}

std::string BytesOf(const std::vector<SegmentRecord>& segments) {
    std::string bytes;
    for (const SegmentRecord& s : segments)
        bytes += s.Bytes;
    return bytes;
}

// The text of the parts in order. A part's last byte segment and the next part's first, read
// under one encoding, are one run of bytes split by the message, read again as one; every
// other segment keeps the text its symbol gave it.
std::string TextOf(const std::vector<const AppendPart*>& parts) {
    std::string text;
    std::optional<ShiftJisConverter> shiftJis;
    struct Run {
        ByteEncoding Under = ByteEncoding::Auto;
        std::string Bytes;
        std::string Text;  // of a run of one segment, as its symbol read it
        int Segments = 0;
    } run;
    const auto flush = [&] {
        if (run.Segments > 1) {
            if (!shiftJis) shiftJis.emplace();
            AppendBytesAsText(text, run.Bytes, run.Under, *shiftJis);
        } else if (run.Segments == 1) {
            text += run.Text;
        }
        run = Run{};
    };
    for (const AppendPart* part : parts) {
        const std::vector<SegmentRecord>& segments = part->Segments;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const SegmentRecord& s = segments[k];
            const bool last = k + 1 == segments.size();
            const bool carries = s.ReadUnder.has_value() && (k == 0 || last);
            const bool goesOn = k == 0 && carries && run.Segments > 0 && *s.ReadUnder == run.Under;
            if (!goesOn) flush();
            if (!carries) {
                text += s.Text;
                continue;
            }
            if (run.Segments == 0) {
                run.Under = *s.ReadUnder;
                run.Text = s.Text;
            }
            run.Bytes += s.Bytes;
            ++run.Segments;
            // A run goes on only from a part's last segment into the next part's first.
            if (!last) flush();
        }
    }
    flush();
    return text;
}

}  // namespace

std::uint8_t ParityOf(const std::vector<SegmentRecord>& segments) {
    return XorOf(BytesOf(segments));
}

std::vector<JoinedMessage> JoinStructuredAppend(std::span<const AppendPart> parts) {
    std::vector<JoinedMessage> messages;
    // Each message's parts by position, as indexes into `parts`.
    std::vector<std::vector<std::optional<std::size_t>>> held;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const StructuredAppend& a = parts[k].Append;
        // The header holds 4 bits of each: no more symbols than 16, whatever a caller says.
        if (a.Count < 1 || a.Count > kMostSymbols || a.Index < 1 || a.Index > a.Count) continue;
        auto it = std::ranges::find_if(messages, [&](const JoinedMessage& m) {
            return m.Count == a.Count && m.Parity == a.Parity;
        });
        if (it == messages.end()) {
            JoinedMessage m;
            m.Count = a.Count;
            m.Parity = a.Parity;
            m.Parts.resize(static_cast<std::size_t>(a.Count));
            messages.push_back(std::move(m));
            held.emplace_back(static_cast<std::size_t>(a.Count));
            it = messages.end() - 1;
        }
        const auto slot = static_cast<std::size_t>(a.Index - 1);
        auto& mine = held[static_cast<std::size_t>(it - messages.begin())][slot];
        if (!mine) {
            mine = k;
            it->Parts[slot] = parts[k].Source;
        } else if (BytesOf(parts[*mine].Segments) != BytesOf(parts[k].Segments) &&
                   std::ranges::find(it->Conflicting, a.Index) == it->Conflicting.end()) {
            it->Conflicting.push_back(a.Index);
        }
    }
    for (std::size_t m = 0; m < messages.size(); ++m) {
        JoinedMessage& message = messages[m];
        std::ranges::sort(message.Conflicting);
        for (std::size_t slot = 0; slot < held[m].size(); ++slot) {
            if (!held[m][slot]) message.Missing.push_back(static_cast<int>(slot) + 1);
        }
        if (!message.Complete()) continue;
        std::vector<const AppendPart*> inOrder;
        for (const auto& k : held[m]) {
            inOrder.push_back(&parts[*k]);
            message.Bytes += BytesOf(parts[*k].Segments);
        }
        message.ComputedParity = XorOf(message.Bytes);
        message.Text = TextOf(inOrder);
    }
    return messages;
}

}  // namespace velmira::decoder
