#pragma once

#include <QString>

// Cell texts shared by the catalogue lists.
namespace TListTexts {

// Names show at most 30 characters in the lists, descriptions at most 250.
constexpr int NameLength = 30;
constexpr int CommentsLength = 250;

inline QString Name(const QString &AName)
{
    return AName.left(NameLength);
}
inline QString Comments(const QString &AComments)
{
    return AComments.left(CommentsLength);
}

} // namespace TListTexts
