/*
 * Turns a key frame's easing number into an engine easing wrapped around the plain action that a
 * subclass builds. A subclass's one-argument getAction makes that action and passes it through
 * makeEasedAction, which reads the easing type and, for the custom curve, the stored parameters.
 * Callers that know the preceding frame use the two-argument getAction. Easing type and parameters
 * have to be set before an action is requested, since they are read only while it is being made.
 */
#include "editor-support/studio/action/ActionFrame.h"

#include "2d/actions/ActionInterval.h"
#include "2d/easing/EaseBackIn.h"
#include "2d/easing/EaseBackInOut.h"
#include "2d/easing/EaseBackOut.h"
#include "2d/easing/EaseBezierAction.h"
#include "2d/easing/EaseBounceIn.h"
#include "2d/easing/EaseBounceInOut.h"
#include "2d/easing/EaseBounceOut.h"
#include "2d/easing/EaseCircleActionIn.h"
#include "2d/easing/EaseCircleActionInOut.h"
#include "2d/easing/EaseCircleActionOut.h"
#include "2d/easing/EaseCubicActionIn.h"
#include "2d/easing/EaseCubicActionInOut.h"
#include "2d/easing/EaseCubicActionOut.h"
#include "2d/easing/EaseElasticIn.h"
#include "2d/easing/EaseElasticInOut.h"
#include "2d/easing/EaseElasticOut.h"
#include "2d/easing/EaseExponentialIn.h"
#include "2d/easing/EaseExponentialInOut.h"
#include "2d/easing/EaseExponentialOut.h"
#include "2d/easing/EaseQuadraticActionIn.h"
#include "2d/easing/EaseQuadraticActionInOut.h"
#include "2d/easing/EaseQuadraticActionOut.h"
#include "2d/easing/EaseQuarticActionIn.h"
#include "2d/easing/EaseQuarticActionInOut.h"
#include "2d/easing/EaseQuarticActionOut.h"
#include "2d/easing/EaseQuinticActionIn.h"
#include "2d/easing/EaseQuinticActionInOut.h"
#include "2d/easing/EaseQuinticActionOut.h"
#include "2d/easing/EaseSineIn.h"
#include "2d/easing/EaseSineInOut.h"
#include "2d/easing/EaseSineOut.h"
#include "base/Log.h"

namespace studio {

e2d::ActionInterval* ActionFrame::getAction(float /*duration*/)
{
    // A kind of frame that does not override this still gets a log line and a null action, so
    // callers must accept null.
    e2d::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// Drops the source frame and forwards through the virtual one-argument version, so a subclass that
// overrides only that one is still reached from here.
e2d::ActionInterval* ActionFrame::getAction(float duration, ActionFrame* /*srcFrame*/)
{
    return getAction(duration);
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameters)
{
    _easingParameters = parameters;
}

e2d::ActionInterval* ActionFrame::makeEasedAction(e2d::ActionInterval* action)
{
    using namespace e2d;
    if (!action)
        return nullptr;
    // From 1 to 30 the types run in groups of three per curve family, in the order in, out,
    // in-out. Type 8, for example, is the second of the group 7 to 9, which is cubic out.
    switch (_easingType) {
    case -1: {
        EaseBezierAction* eased = EaseBezierAction::create(action);
        if (eased) {
            // Missing control values count as 0.
            float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Stops at whichever is shorter: parameters {0.2, 0.8} give p = {0.2, 0.8, 0, 0}, and
            // a fifth value is ignored.
            for (std::size_t i = 0; i < 4 && i < _easingParameters.size(); ++i)
                p[i] = _easingParameters[i];
            eased->setBezierParamer(p[0], p[1], p[2], p[3]);
        }
        // When the wrapper could not be created this is null, not the unwrapped action.
        return eased;
    }
    case 1:
        return EaseSineIn::create(action);
    case 2:
        return EaseSineOut::create(action);
    case 3:
        return EaseSineInOut::create(action);
    case 4:
        return EaseQuadraticActionIn::create(action);
    case 5:
        return EaseQuadraticActionOut::create(action);
    case 6:
        return EaseQuadraticActionInOut::create(action);
    case 7:
        return EaseCubicActionIn::create(action);
    case 8:
        return EaseCubicActionOut::create(action);
    case 9:
        return EaseCubicActionInOut::create(action);
    case 10:
        return EaseQuarticActionIn::create(action);
    case 11:
        return EaseQuarticActionOut::create(action);
    case 12:
        return EaseQuarticActionInOut::create(action);
    case 13:
        return EaseQuinticActionIn::create(action);
    case 14:
        return EaseQuinticActionOut::create(action);
    case 15:
        return EaseQuinticActionInOut::create(action);
    case 16:
        return EaseExponentialIn::create(action);
    case 17:
        return EaseExponentialOut::create(action);
    case 18:
        return EaseExponentialInOut::create(action);
    case 19:
        return EaseCircleActionIn::create(action);
    case 20:
        return EaseCircleActionOut::create(action);
    case 21:
        return EaseCircleActionInOut::create(action);
    case 22:
        return EaseElasticIn::create(action, 0.3f);
    case 23:
        return EaseElasticOut::create(action, 0.3f);
    case 24:
        return EaseElasticInOut::create(action, 0.3f);
    case 25:
        return EaseBackIn::create(action);
    case 26:
        return EaseBackOut::create(action);
    case 27:
        return EaseBackInOut::create(action);
    case 28:
        return EaseBounceIn::create(action);
    case 29:
        return EaseBounceOut::create(action);
    case 30:
        return EaseBounceInOut::create(action);
    // Type 0 ends here together with unknown numbers such as 31 or -2, and the caller gets back
    // the very action it passed in.
    default:
        return action;
    }
}

} // namespace studio
