#pragma once

#include <map>
#include <string>
#include <string_view>

// The IEEE Registration Authority's public listing of MAC address blocks, as Debian's ieee-data
// ships it (/usr/share/ieee-data/oui.csv): CSV with the columns Registry, Assignment,
// Organization Name and Organization Address, CR LF line ends, quoted fields where needed.
namespace tolva::IEEEListing {

// The 24-bit assignments (registry "MA-L"): six upper-case hexadecimal digits to the organisation's
// name, without spaces or tabs at its ends and with line breaks turned into spaces. An assignment
// listed twice keeps its last name. Rows of other registries or with other keys are skipped.
std::map<std::string, std::string> largeBlockOwners(std::string_view csv);

// The vendor table text: one "KEY<TAB>NAME" line per owner, in key order.
std::string vendorTable(const std::map<std::string, std::string>& owners);

}  // namespace tolva::IEEEListing
