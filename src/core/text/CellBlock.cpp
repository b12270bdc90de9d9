#include "text/CellBlock.h"

namespace qx
{

namespace
{
bool needsQuotes(const std::string& cell)
{
    return cell.find_first_of("\t\r\n\"") != std::string::npos;
}
} // namespace

std::string formatCellBlock(const CellBlock& block)
{
    std::string out;
    for (size_t r = 0; r < block.size(); ++r) {
        if (r > 0)
            out += '\n';
        for (size_t c = 0; c < block[r].size(); ++c) {
            if (c > 0)
                out += '\t';
            const std::string& cell = block[r][c];
            if (!needsQuotes(cell)) {
                out += cell;
                continue;
            }
            out += '"';
            for (char ch : cell) {
                if (ch == '"')
                    out += '"';
                out += ch;
            }
            out += '"';
        }
    }
    return out;
}

CellBlock parseCellBlock(std::string_view text)
{
    CellBlock block;
    if (text.empty())
        return block;
    std::vector<std::string> row;
    std::string cell;
    size_t i = 0;
    bool rowOpen = false;
    while (i < text.size()) {
        rowOpen = true;
        if (cell.empty() && text[i] == '"') {
            // A quoted cell: up to the closing quote, "" stands for one quote.
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
            continue;
        }
        const char ch = text[i];
        if (ch == '\t') {
            row.push_back(std::move(cell));
            cell.clear();
            ++i;
        } else if (ch == '\n' || (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            row.push_back(std::move(cell));
            cell.clear();
            block.push_back(std::move(row));
            row.clear();
            rowOpen = false;
            i += ch == '\r' ? 2 : 1;
        } else {
            cell += ch;
            ++i;
        }
    }
    if (rowOpen) {
        row.push_back(std::move(cell));
        block.push_back(std::move(row));
    }
    return block;
}

} // namespace qx
