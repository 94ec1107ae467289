#pragma once

#include <QString>

// Cell texts shared by the catalogue lists.
namespace TListTexts {

// Names show whole in the lists (the grid elides what its column cannot show, an export writes
// all of it); descriptions at most 250 characters.
constexpr int CommentsLength = 250;

inline QString Name(const QString &AName)
{
    return AName;
}
inline QString Comments(const QString &AComments)
{
    return AComments.left(CommentsLength);
}

} // namespace TListTexts
