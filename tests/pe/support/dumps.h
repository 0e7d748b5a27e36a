// A file's dumps made by the PE reader alone, as the viewer's views put them into their panes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pe/components.h"
#include "pe/host.h"
#include "pe/pe_file.h"

namespace petest {

// The loaded file and its directory parts, attached to it as the viewer attaches them (when it is a
// PE file).
struct LoadedPe {
    explicit LoadedPe(std::string_view bytes);
    peview::TExe exe;
    peview::TComponents parts;
};

// The text of one view of the loaded file ("--dos", "--file-header", "--optional-header",
// "--directories", "--sections", "--exports", "--imports", "--relocations", "--resources" or
// "--section N" for section N from 1): its pane's text, then its notes pane's. A directory dump is
// empty when the header does not list the directory, as the view shows nothing then.
std::string DumpText(LoadedPe& pe, const std::string& view);

// The user holding Escape once a dump has run long (the fuzz targets' host): the resource dump or
// tree of a small file can name one subdirectory from many entries and grow without bound in size
// (though not in depth).
class PatientUser : public peview::TViewerHost {
public:
    bool EscapeHeld() override { return ++polls_ > 100000; }

private:
    int polls_ = 0;
};

}  // namespace petest
