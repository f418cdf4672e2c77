// Turns the IEEE registries (the CSV files of Debian's ieee-data: MA-L, MA-M, MA-S and the older IAB)
// into a C++ source holding one sorted table per prefix length and one pool of organisation names,
// so the program looks makers up without files or parsing at run time.
//
// usage: ieee_table_generator DATA_DIR OUTPUT.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Assignment
{
    std::uint64_t key = 0; // the prefix's bits, right-aligned
    std::uint32_t name = 0;
};

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<std::vector<std::string>> readCsv(const std::string &text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// Trimmed, with every run of white space made one space.
std::string tidy(const std::string &name)
{
    std::string out;
    bool space = false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

bool parseHex(const std::string &text, std::size_t digits, std::uint64_t &value)
{
    if (text.size() != digits)
        return false;
    value = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return false;
        value = value << 4 | static_cast<std::uint64_t>(v);
    }
    return true;
}

class NamePool
{
public:
    std::uint32_t add(const std::string &name)
    {
        const auto found = m_offsets.find(name);
        if (found != m_offsets.end())
            return found->second;
        const auto offset = static_cast<std::uint32_t>(m_bytes.size());
        m_offsets.emplace(name, offset);
        m_bytes += name;
        m_bytes += '\0';
        return offset;
    }
    const std::string &bytes() const { return m_bytes; }

private:
    std::map<std::string, std::uint32_t> m_offsets;
    std::string m_bytes;
};

// Reads one registry file into `out`. Umbrella blocks (the IEEE's own MA-L entries that were split
// into MA-M and MA-S) and private assignments name no maker and are left out.
bool readRegistry(const std::string &path, std::size_t digits, NamePool &names, std::vector<Assignment> &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "ieee_table_generator: cannot read " << path << '\n';
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const auto records = readCsv(buffer.str());
    std::size_t taken = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto &record = records[i];
        if (record.size() < 3)
            continue;
        std::uint64_t key = 0;
        if (!parseHex(tidy(record[1]), digits, key))
            continue;
        const std::string name = tidy(record[2]);
        if (name.empty() || name == "Private" || name == "IEEE Registration Authority")
            continue;
        out.push_back({key, names.add(name)});
        ++taken;
    }
    if (taken == 0) {
        std::cerr << "ieee_table_generator: no assignment found in " << path << '\n';
        return false;
    }
    return true;
}

void sortUnique(std::vector<Assignment> &table)
{
    std::stable_sort(table.begin(), table.end(),
                     [](const Assignment &a, const Assignment &b) { return a.key < b.key; });
    table.erase(std::unique(table.begin(), table.end(),
                            [](const Assignment &a, const Assignment &b) { return a.key == b.key; }),
                table.end());
}

// The pool as adjacent string literals; every byte outside plain ASCII as a three-digit octal
// escape, so no escape can run into the character after it.
void writePool(std::ostream &out, const std::string &bytes)
{
    out << "extern const char names[] =\n";
    std::string line = "    \"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            line += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            line += escaped;
        }
        if (line.size() > 100) {
            out << line << "\"\n";
            line = "    \"";
        }
    }
    out << line << "\";\n";
}

void writeTable(std::ostream &out, const char *name, const std::vector<Assignment> &table)
{
    out << "extern const std::uint64_t " << name << "Keys[] = {";
    for (std::size_t i = 0; i < table.size(); ++i)
        out << (i % 8 == 0 ? "\n    " : " ") << "0x" << std::hex << table[i].key << std::dec << "u,";
    out << "\n};\n";
    out << "extern const std::uint32_t " << name << "Names[] = {";
    for (std::size_t i = 0; i < table.size(); ++i)
        out << (i % 10 == 0 ? "\n    " : " ") << table[i].name << "u,";
    out << "\n};\n";
    out << "extern const std::size_t " << name << "Count = " << table.size() << ";\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: ieee_table_generator DATA_DIR OUTPUT.cpp\n";
        return 2;
    }
    const std::string dir = argv[1];
    NamePool names;
    std::vector<Assignment> large, medium, small;
    // MA-S and the older IAB both hand out 36-bit prefixes.
    if (!readRegistry(dir + "/oui.csv", 6, names, large) ||
        !readRegistry(dir + "/mam.csv", 7, names, medium) ||
        !readRegistry(dir + "/oui36.csv", 9, names, small) ||
        !readRegistry(dir + "/iab.csv", 9, names, small))
        return 1;
    sortUnique(large);
    sortUnique(medium);
    sortUnique(small);

    const std::string output = argv[2];
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "// Generated at build time from the IEEE registries by ieee_table_generator. Do not edit.\n"
               "#include \"core/identity/ieee_table.h\"\n\n"
               "namespace IeeeTable {\n\n";
        writePool(out, names.bytes());
        writeTable(out, "large", large);
        writeTable(out, "medium", medium);
        writeTable(out, "small", small);
        out << "\n} // namespace IeeeTable\n";
        if (!out) {
            std::cerr << "ieee_table_generator: cannot write " << temporary << '\n';
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "ieee_table_generator: cannot write " << output << '\n';
        return 1;
    }
    return 0;
}
