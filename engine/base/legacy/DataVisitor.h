#pragma once
// Visitor over the legacy value and container objects; each object's
// acceptVisitor calls the visit operation of its own class. The typed visits
// fall back to visitObject, so a visitor overrides only what it cares about.

namespace e2d {

class Ref;
class __Bool;
class __Integer;
class __Float;
class __Double;
class __String;
class __Array;
class __Dictionary;

class DataVisitor {
public:
    virtual ~DataVisitor() = default;

    virtual void visitObject(const Ref* p) = 0;
    virtual void visit(const __Bool* p);
    virtual void visit(const __Integer* p);
    virtual void visit(const __Float* p);
    virtual void visit(const __Double* p);
    virtual void visit(const __String* p);
    virtual void visit(const __Array* p);
    virtual void visit(const __Dictionary* p);
};

} // namespace e2d
