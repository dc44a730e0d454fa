// The compiled-in document catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace normodoc {

// A document with a help topic: found by its record number or by one of its aliases.
struct LookupDocument {
    std::string_view recordNumber;
    std::span<const std::string_view> aliases;
    std::int16_t helpContext;
};

// A catalogue listing: the attribute forms that select it, the height of the list
// while it is shown (twips), its heading and its lines.
struct Listing {
    std::span<const std::string_view> keys;
    int height;
    std::string_view heading;
    std::span<const std::string_view> lines;
};

struct LineRecord {
    std::string_view line;
    std::string_view recordNumber;
};

// What the search panel says while an attribute is awaited.
extern const std::string_view kSearchInstructions;

bool inRoutingSet1(std::string_view attribute);
bool inRoutingSet2(std::string_view attribute);
// The first document, in table order, whose record number equals `recordNumber` or
// one of whose aliases equals `attribute`; null if none.
const LookupDocument* lookupDocument(std::string_view recordNumber, std::string_view attribute);
// The first listing that has `attribute` among its keys; null if none.
const Listing* findListing(std::string_view attribute);
// The record number of the document a listing line names.
std::optional<std::string_view> recordNumberOfLine(std::string_view line);

std::span<const std::string_view> routingSet1();
std::span<const std::string_view> routingSet2();
std::span<const LookupDocument> lookupTable();
std::span<const Listing> catalogueListings();

}  // namespace normodoc
