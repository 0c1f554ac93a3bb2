/*
 * Default visits that hand the object to visitObject as a plain Ref pointer. A container arrives
 * there as one object and its elements are not walked. The upcast to Ref needs the complete
 * classes, hence the includes.
 */
#include "base/legacy/DataVisitor.h"

#include "base/legacy/__Array.h"
#include "base/legacy/__Bool.h"
#include "base/legacy/__Dictionary.h"
#include "base/legacy/__Double.h"
#include "base/legacy/__Float.h"
#include "base/legacy/__Integer.h"
#include "base/legacy/__String.h"

namespace e2d {

void DataVisitor::visit(const __Bool* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Integer* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Float* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Double* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __String* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Array* p)
{
    visitObject(p);
}
void DataVisitor::visit(const __Dictionary* p)
{
    visitObject(p);
}

} // namespace e2d
