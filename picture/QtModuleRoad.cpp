/*
 * Passes calls on to a QtRoad that lives in a shared module, opened when first needed. Reading
 * calls go through Loaded, which starts Qt first and throws PictureError if there is no road.
 * StartCore and StopGui go through Load and do nothing without one. The outcome of the single
 * attempt, a road or a reason, is kept for later callers.
 */
#include "picture/QtModuleRoad.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "picture/PictureError.h"
#include "picture/QtProcess.h"

namespace velmira::picture {

namespace {

// The directory of the running program, from the kernel's own link to it.
std::string ProgramDirectory() {
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // counts as a failure.
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    const std::string program(path.data(), static_cast<std::size_t>(length));
    // "/opt/app/bin/tool" gives "/opt/app/bin"; a program directly under "/" gives an empty
    // string, which Load takes as unknown.
    return program.substr(0, program.rfind('/'));
}

class LoadedQtRoad final : public QtRoad {
public:
    void StartCore(void (*fatal)(std::string_view)) override {
        // A failed load passes silently here; its reason stays in failure_ for Loaded to report.
        if (QtRoad* road = Load()) road->StartCore(fatal);
    }
    void StartGui(int& argc, char** argv) override { Loaded().StartGui(argc, argv); }
    void StopGui() override {
        if (QtRoad* road = Load()) road->StopGui();
    }
    // Looks only at a road already loaded and never loads one: before that the answer is false.
    bool RendersLeftRunning() const override {
        const std::scoped_lock lock(lock_);
        return road_ && road_->RendersLeftRunning();
    }

    std::vector<std::uint8_t> QtPictureToBmp24(std::span<const std::uint8_t> bytes,
                                               const AdmitLoad& admit) const override {
        return Loaded().QtPictureToBmp24(bytes, admit);
    }
    DecoderPicture QtPictureToDecoderPicture(std::span<const std::uint8_t> bytes,
                                             const AdmitLoad& admit) const override {
        return Loaded().QtPictureToDecoderPicture(bytes, admit);
    }
    std::optional<UnreadPicture> ReadEachPicture(
        std::span<const std::uint8_t> bytes, const std::vector<int>& chosen, const AdmitLoad& admit,
        const std::function<bool()>& stop,
        const std::function<void(int, const std::vector<std::uint8_t>&)>& each) const override {
        return Loaded().ReadEachPicture(bytes, chosen, admit, stop, each);
    }
    DecoderPicture ToDecoderPicture(const QImage& picture, bool full) const override {
        return Loaded().ToDecoderPicture(picture, full);
    }
    decoder::Grid2D<std::uint8_t> GreyLevels(const QImage& picture) const override {
        return Loaded().GreyLevels(picture);
    }
    std::unique_ptr<ReadableDocument> OpenDocument(
        std::span<const std::uint8_t> bytes) const override {
        return Loaded().OpenDocument(bytes);
    }
    std::unique_ptr<ReadableDocument> Borrow(const PageDocument& document) const override {
        return Loaded().Borrow(document);
    }

private:
    // The module's road, loaded on the first call, on Qt's main thread where there is a
    // QtReadingProcess; none when it cannot be, and why in failure_.
    QtRoad* Load() const {
        // Held through the whole load, so threads arriving together wait for one result. The mutex
        // is not recursive: code run by dlopen or the entry must not call back into Load on this
        // thread.
        const std::scoped_lock lock(lock_);
        if (tried_) return road_;
        // Set before the attempt, so a failure is final and later calls get null without searching
        // again.
        tried_ = true;
        const std::string directory = ProgramDirectory();
        if (directory.empty()) {
            failure_ = "the program's own directory is not known";
            return nullptr;
        }
        // Beside the program where it is built; under the library directory installed.
        for (const std::string& path :
             {directory + "/" VELMIRA_QT_MODULE_NAME,
              directory + "/" VELMIRA_QT_MODULE_FROM_PROGRAM "/" VELMIRA_QT_MODULE_NAME}) {
            // Only a missing file moves the search on; one that exists but does not load ends it,
            // so that its own error is reported.
            if (::access(path.c_str(), F_OK) != 0) continue;
            // RTLD_NOW makes an unresolved function fail here, not in the middle of a later call.
            // The handle is never closed, since road_ needs the module to stay mapped.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                failure_ = ::dlerror();
                return nullptr;
            }
            using Entry = QtRoad* (*)();
            const auto entry = reinterpret_cast<Entry>(::dlsym(module, kQtRoadEntry));
            if (!entry) {
                failure_ = path + " has no " + kQtRoadEntry;
                return nullptr;
            }
            road_ = entry();
            return road_;
        }
        failure_ = "no " VELMIRA_QT_MODULE_NAME " beside the program or in " + directory +
                   "/" VELMIRA_QT_MODULE_FROM_PROGRAM;
        return nullptr;
    }

    QtRoad& Loaded() const {
        // Comes before Load takes lock_, so the start can itself call into this road without
        // deadlock.
        StartQtForPictures();
        if (QtRoad* road = Load()) return *road;
        // Read without the lock: failure_ changes only during the one attempt, which Load has
        // already waited for.
        throw PictureError("cannot load the Qt module that reads this file: %1", {failure_});
    }

    mutable std::mutex lock_;
    mutable bool tried_ = false;
    mutable QtRoad* road_ = nullptr;
    mutable std::string failure_;
};

}  // namespace

QtRoad& ModuleQtRoad() {
    static LoadedQtRoad road;
    return road;
}

QtRoad& QtRoadForReading() {
    return ModuleQtRoad();
}

}  // namespace velmira::picture
