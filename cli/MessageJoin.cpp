#include "cli/MessageJoin.h"

#include <algorithm>
#include <sstream>

#include "cli/JsonReport.h"
#include "cli/Messages.h"

namespace velmira::cli {

namespace {

// The most parts a batch holds for --join: sixteen symbols of 256 messages, a few tens of
// megabytes at the most.
constexpr std::size_t kMostHeldParts = 4096;

// "1, 3" for a list of positions.
std::string Positions(const std::vector<int>& positions) {
    std::string list;
    for (const int p : positions)
        list += (list.empty() ? "" : ", ") + std::to_string(p);
    return list;
}

// Where a part was read, as the other reports name a symbol: "FILE" or "FILE:PAGE", then
// "symbol K" when it was not its file's only one.
std::string PlaceOfPart(const HeldPart& part, bool escaped) {
    std::string place = escaped ? EscapeControls(part.File) : part.File;
    if (part.Page) place += ":" + std::to_string(*part.Page);
    if (part.Symbol > 1) place += " " + Tr("Join", "symbol %1", {std::to_string(part.Symbol)});
    return place;
}

// "a.png (1 of 3), b.png symbol 2 (3 of 3)": every part the message has.
std::string PartsRead(const decoder::JoinedMessage& message, const std::vector<HeldPart>& held,
                      bool escaped) {
    std::string list;
    for (const auto& source : message.Parts) {
        if (!source) continue;
        const HeldPart& part = held[*source];
        list += (list.empty() ? "" : ", ") + PlaceOfPart(part, escaped) + " (" +
                Tr("Join", "%1 of %2",
                   {std::to_string(part.Append.Index), std::to_string(part.Append.Count)}) +
                ")";
    }
    return list;
}

// Why a message is not whole, in a person's words.
std::string WhyNotWhole(const decoder::JoinedMessage& m) {
    if (!m.Conflicting.empty()) {
        return Tr("Join", "two different symbols are part %1", {Positions(m.Conflicting)});
    }
    if (!m.Missing.empty()) {
        return Tr(
            "Join",
            m.Missing.size() == 1 ? "part %1 of %2 was not read" : "parts %1 of %2 were not read",
            {Positions(m.Missing), std::to_string(m.Count)});
    }
    return Tr("Join", "its parity does not hold (its data give %1)",
              {std::to_string(m.ComputedParity.value_or(0))});
}

}  // namespace

std::vector<HeldPart> PartsOf(const FileOutcome& outcome) {
    std::vector<HeldPart> parts;
    for (std::size_t k = 0; k < outcome.Symbols.size(); ++k) {
        const SymbolOutcome& s = outcome.Symbols[k];
        const bool verified = s.Integrity.Intact || (outcome.Corrected && s.Integrity.Checked);
        if (!s.Append || !verified || s.Status != FileStatus::Decoded) continue;
        HeldPart part;
        part.File = outcome.File;
        part.Page = s.Page;
        part.Symbol = static_cast<int>(k) + 1;
        part.Append = *s.Append;
        part.Segments = s.Segments;
        parts.push_back(std::move(part));
    }
    return parts;
}

void MessageJoin::Add(std::vector<HeldPart> parts) {
    for (HeldPart& part : parts) {
        if (held_.size() < kMostHeldParts) {
            held_.push_back(std::move(part));
        } else {
            ++dropped_;
        }
    }
}

bool MessageJoin::Write(const ReportStyle& style, std::string& out, std::string& err) const {
    std::vector<decoder::AppendPart> parts;
    parts.reserve(held_.size());
    for (std::size_t k = 0; k < held_.size(); ++k)
        parts.push_back({held_[k].Append, held_[k].Segments, k});
    const std::vector<decoder::JoinedMessage> messages = decoder::JoinStructuredAppend(parts);
    std::ostringstream o;
    std::ostringstream e;
    bool whole = dropped_ == 0;
    for (const decoder::JoinedMessage& m : messages) {
        // Every message has a part: the one that made it.
        const HeldPart& first =
            held_[**std::ranges::find_if(m.Parts, [](const auto& k) { return k.has_value(); })];
        if (style.Format == OutputFormat::Json) o << FormatJoinedJson(m, held_) << '\n';
        if (!m.Whole()) {
            whole = false;
            e << "velmira-decode: "
              << Tr("Join", "Structured Append message of %1 symbols (parity %2): %3; read: %4",
                    {std::to_string(m.Count), std::to_string(m.Parity), WhyNotWhole(m),
                     PartsRead(m, held_, style.Escaped.Err)})
              << '\n';
            continue;
        }
        switch (style.Format) {
            case OutputFormat::Json:
                break;
            case OutputFormat::Raw:
                o << m.Bytes;
                if (style.NullEnded || style.SeveralFiles || messages.size() > 1)
                    o << (style.NullEnded ? '\0' : '\n');
                break;
            case OutputFormat::Plain:
            case OutputFormat::Explain:
                o << (style.WithFilename ? PlaceOfPart(first, style.Escaped.Out) + ": " : "")
                  << (style.Escaped.Out ? EscapeControls(m.Text) : m.Text) << '\n';
                break;
        }
    }
    if (dropped_ > 0) {
        e << "velmira-decode: "
          << Tr("Join", "%1 Structured Append symbols past the first %2 were not joined",
                {std::to_string(dropped_), std::to_string(kMostHeldParts)})
          << '\n';
    }
    out = o.str();
    err = e.str();
    return whole;
}

}  // namespace velmira::cli
