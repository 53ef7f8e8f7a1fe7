#pragma once
// The host records of a demonstration's scene, kept for the run.
#include <memory>
#include <vector>

#include "cmdif/records.h"

namespace demo {

// The host records a demonstration made. The programs never delete them on
// the board; when the frame limit ends a run the host copies are freed here.
class Records {
public:
    cmdif::QOBinstance* keep(cmdif::QOBinstance* r) { return keep_in(instances_, r); }
    cmdif::QOBlight* keep(cmdif::QOBlight* r) { return keep_in(lights_, r); }
    cmdif::QOBmaterial* keep(cmdif::QOBmaterial* r) { return keep_in(materials_, r); }
    cmdif::QOBview* keep(cmdif::QOBview* r) { return keep_in(views_, r); }

private:
    template <typename R>
    static R* keep_in(std::vector<std::unique_ptr<R>>& list, R* r) {
        if (r != nullptr) list.emplace_back(r);
        return r;
    }
    std::vector<std::unique_ptr<cmdif::QOBinstance>> instances_;
    std::vector<std::unique_ptr<cmdif::QOBlight>> lights_;
    std::vector<std::unique_ptr<cmdif::QOBmaterial>> materials_;
    std::vector<std::unique_ptr<cmdif::QOBview>> views_;
};

}  // namespace demo
