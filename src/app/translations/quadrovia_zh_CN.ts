<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>media</name>
    <message>
        <source>Not implemented.</source>
        <translation>未实现。</translation>
    </message>
    <message>
        <source>No such interface supported.</source>
        <translation>不支持此接口。</translation>
    </message>
    <message>
        <source>Invalid pointer.</source>
        <translation>无效指针。</translation>
    </message>
    <message>
        <source>Operation aborted.</source>
        <translation>操作已中止。</translation>
    </message>
    <message>
        <source>Unspecified error.</source>
        <translation>未指明的错误。</translation>
    </message>
    <message>
        <source>Catastrophic failure.</source>
        <translation>灾难性故障。</translation>
    </message>
    <message>
        <source>Not enough storage is available to complete this operation.</source>
        <translation>存储空间不足，无法完成此操作。</translation>
    </message>
    <message>
        <source>The parameter is incorrect.</source>
        <translation>参数错误。</translation>
    </message>
    <message>
        <source>Access is denied.</source>
        <translation>拒绝访问。</translation>
    </message>
    <message>
        <source>The handle is invalid.</source>
        <translation>句柄无效。</translation>
    </message>
    <message>
        <source>Class not registered.</source>
        <translation>没有注册类。</translation>
    </message>
    <message>
        <source>A disk error occurred during a read operation.</source>
        <translation>读取时发生磁盘错误。</translation>
    </message>
    <message>
        <source>Unable to perform requested operation.</source>
        <translation>无法执行请求的操作。</translation>
    </message>
    <message>
        <source>The system cannot find the file specified.</source>
        <translation>系统找不到指定的文件。</translation>
    </message>
    <message>
        <source>The system cannot find the path specified.</source>
        <translation>系统找不到指定的路径。</translation>
    </message>
    <message>
        <source>The requested resource is in use.</source>
        <translation>请求的资源正在使用中。</translation>
    </message>
    <message>
        <source>The device is not connected.</source>
        <translation>设备未连接。</translation>
    </message>
    <message>
        <source>Only one usage of each socket address (protocol/network address/port) is normally permitted.</source>
        <translation>通常每个套接字地址(协议/网络地址/端口)只允许使用一次。</translation>
    </message>
    <message>
        <source>An attempt to add a filter with a duplicate name succeeded with a modified name.</source>
        <translation>添加重名的过滤器时已改用新名称，添加成功。</translation>
    </message>
    <message>
        <source>The state transition has not completed.</source>
        <translation>状态转换尚未完成。</translation>
    </message>
    <message>
        <source>Some of the streams in this movie are in an unsupported format.</source>
        <translation>此影片中的部分流格式不受支持。</translation>
    </message>
    <message>
        <source>Preview was rendered through the smart tee because the capture filter has no preview pin.</source>
        <translation>捕获过滤器没有预览引脚，预览已通过智能分流器呈现。</translation>
    </message>
    <message>
        <source>The specified media type is invalid.</source>
        <translation>指定的媒体类型无效。</translation>
    </message>
    <message>
        <source>The specified media subtype is invalid.</source>
        <translation>指定的媒体子类型无效。</translation>
    </message>
    <message>
        <source>At least one of the pins involved in the operation is already connected.</source>
        <translation>操作涉及的引脚中至少有一个已经连接。</translation>
    </message>
    <message>
        <source>This operation cannot be performed because the filter is active.</source>
        <translation>过滤器正在运行，无法执行此操作。</translation>
    </message>
    <message>
        <source>One of the specified pins supports no media types.</source>
        <translation>指定的引脚中有一个不支持任何媒体类型。</translation>
    </message>
    <message>
        <source>There is no common media type between these pins.</source>
        <translation>这些引脚之间没有共同的媒体类型。</translation>
    </message>
    <message>
        <source>Two pins of the same direction cannot be connected together.</source>
        <translation>方向相同的两个引脚不能相互连接。</translation>
    </message>
    <message>
        <source>The operation cannot be performed because the pins are not connected.</source>
        <translation>引脚未连接，无法执行此操作。</translation>
    </message>
    <message>
        <source>No sample buffer allocator is available.</source>
        <translation>没有可用的样本缓冲区分配器。</translation>
    </message>
    <message>
        <source>A run-time error occurred.</source>
        <translation>发生运行时错误。</translation>
    </message>
    <message>
        <source>The buffer is not big enough.</source>
        <translation>缓冲区不够大。</translation>
    </message>
    <message>
        <source>Cannot lock for synchronization because no clock has been defined.</source>
        <translation>未定义时钟，无法锁定同步。</translation>
    </message>
    <message>
        <source>A required interface has not been implemented.</source>
        <translation>所需的接口尚未实现。</translation>
    </message>
    <message>
        <source>An object or name was not found.</source>
        <translation>找不到对象或名称。</translation>
    </message>
    <message>
        <source>No combination of intermediate filters could be found to make the connection.</source>
        <translation>找不到能完成此连接的中间过滤器组合。</translation>
    </message>
    <message>
        <source>No combination of filters could be found to render the stream.</source>
        <translation>找不到能呈现此流的过滤器组合。</translation>
    </message>
    <message>
        <source>Could not change formats dynamically.</source>
        <translation>无法动态更改格式。</translation>
    </message>
    <message>
        <source>The state changed while waiting to process the sample.</source>
        <translation>等待处理样本时状态已改变。</translation>
    </message>
    <message>
        <source>The operation could not be performed because the filter is not stopped.</source>
        <translation>过滤器未停止，无法执行此操作。</translation>
    </message>
    <message>
        <source>The operation could not be performed because the filter is not paused.</source>
        <translation>过滤器未暂停，无法执行此操作。</translation>
    </message>
    <message>
        <source>The operation could not be performed because the filter is not running.</source>
        <translation>过滤器未运行，无法执行此操作。</translation>
    </message>
    <message>
        <source>The operation could not be performed because the filter is in the wrong state.</source>
        <translation>过滤器状态不正确，无法执行此操作。</translation>
    </message>
    <message>
        <source>The supplied rectangle is invalid.</source>
        <translation>提供的矩形无效。</translation>
    </message>
    <message>
        <source>This pin cannot use the supplied media type.</source>
        <translation>此引脚不能使用提供的媒体类型。</translation>
    </message>
    <message>
        <source>This sample cannot be rendered.</source>
        <translation>无法呈现此样本。</translation>
    </message>
    <message>
        <source>An attempt to add a filter with a duplicate name failed.</source>
        <translation>添加重名的过滤器失败。</translation>
    </message>
    <message>
        <source>A time-out has expired.</source>
        <translation>已超时。</translation>
    </message>
    <message>
        <source>The file format is invalid.</source>
        <translation>文件格式无效。</translation>
    </message>
    <message>
        <source>The list has already been exhausted.</source>
        <translation>列表已列举完毕。</translation>
    </message>
    <message>
        <source>The filter graph is circular.</source>
        <translation>过滤器图形中存在循环。</translation>
    </message>
    <message>
        <source>The media type of this file is not recognized.</source>
        <translation>无法识别此文件的媒体类型。</translation>
    </message>
    <message>
        <source>Cannot play back the video stream: the video format is not supported.</source>
        <translation>无法播放视频流：不支持此视频格式。</translation>
    </message>
    <message>
        <source>Cannot perform the requested function on an object that is not in the filter graph.</source>
        <translation>对象不在过滤器图形中，无法执行请求的功能。</translation>
    </message>
    <message>
        <source>Cannot play back the file: the format is not supported.</source>
        <translation>无法播放文件：不支持此格式。</translation>
    </message>
    <message>
        <source>Cannot capture: no capture hardware is available, or the hardware is not supported.</source>
        <translation>无法捕获：没有可用的捕获硬件，或硬件不受支持。</translation>
    </message>
    <message>
        <source>The DVD graph is not ready.</source>
        <translation>DVD 图形尚未就绪。</translation>
    </message>
    <message>
        <source>The GStreamer element &quot;%1&quot; is missing: install the Debian package %2.</source>
        <translation>缺少 GStreamer 组件“%1”：请安装 Debian 软件包 %2。</translation>
    </message>
</context>
</TS>
