#include "bench/Peers.h"

namespace velmira::bench {

std::vector<PeerReader> PeerReaders() {
    std::vector<PeerReader> all;
#if VELMIRA_BENCH_ZXING
    for (PeerReader& r : ZxingReaders())
        all.push_back(std::move(r));
#endif
#if VELMIRA_BENCH_ZBAR
    for (PeerReader& r : ZbarReaders())
        all.push_back(std::move(r));
#endif
    return all;
}

std::vector<std::string> MissingPeers() {
    std::vector<std::string> missing;
#if !VELMIRA_BENCH_ZXING
    missing.push_back("zxing-cpp: not built in (install libzxing-dev and reconfigure)");
#endif
#if !VELMIRA_BENCH_ZBAR
    missing.push_back("zbar: not built in (install libzbar-dev and reconfigure)");
#endif
    return missing;
}

}  // namespace velmira::bench
