#pragma once
// zelsession export PRODUCT VERSION SESSION [-o FILE] [--acls]
//   the registry text of one session (as the Export command writes it) to standard output or
//   FILE; --acls adds the DefaultACLs section (the text of Copy and drag).
// zelsession export PRODUCT [VERSION] -o FILE
//   a backup of a whole product or version that import restores.
// Logon values are written only when "ExportLogonInfo" allows. Text is Windows-1252 with CR LF.
// FILE is replaced only when complete. Exit status: 0 written; 1 no such product, version or
// session, or the file cannot be written (reason on err); 2 usage error.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::cli {

int exportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const std::shared_ptr<reg::Hive>& hive);
extern const char* const kExportUsage;

}  // namespace zel::cli
