#include "decoder/StructuredAppend.h"

#include <algorithm>

namespace velmira::decoder {

namespace {

std::uint8_t XorOf(const std::string& bytes) {
    std::uint8_t parity = 0;
    for (const char b : bytes)
        parity ^= static_cast<std::uint8_t>(b);
    return parity;
}

}  // namespace

std::uint8_t ParityOf(const std::vector<SegmentRecord>& segments) {
    std::uint8_t parity = 0;
    for (const SegmentRecord& s : segments)
        parity ^= XorOf(s.Bytes);
    return parity;
}

std::vector<JoinedMessage> JoinStructuredAppend(std::span<const AppendPart> parts) {
    std::vector<JoinedMessage> messages;
    // Each message's parts by position, as indexes into `parts`.
    std::vector<std::vector<std::optional<std::size_t>>> held;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const StructuredAppend& a = parts[k].Append;
        if (a.Count < 1 || a.Index < 1 || a.Index > a.Count) continue;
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
        } else if (parts[*mine].Bytes != parts[k].Bytes &&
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
        for (const auto& k : held[m]) {
            message.Text += parts[*k].Text;
            message.Bytes += parts[*k].Bytes;
        }
        message.ComputedParity = XorOf(message.Bytes);
    }
    return messages;
}

}  // namespace velmira::decoder
