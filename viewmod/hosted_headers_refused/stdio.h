// The DOS build has no hosted C++ library: a viewer source that includes <stdio.h> does not build.
#error "<stdio.h> is not available to the DOS build of the viewer"
