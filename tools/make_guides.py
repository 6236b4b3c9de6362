#!/usr/bin/env python3
"""Writes the experiment guide beside each shipped template: a web archive
(".mht", MIME multipart/related) holding our HTML page and one picture, a
sketch of the curve the experiment should give, drawn here as a PNG.

    make_guides.py <program folder> <template list>

The template list is what the template generator wrote: one line per
template, tab-separated: key, language ("zh" or "en"), the path below the
program folder without ".kavo", the equipment text. The guide's texts are
found by the key; a template without texts, or texts without a template,
fail the build. The output is the same on every run."""
import base64
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- texts
# Per key and language: aim, steps, what to look at in the chart. The
# equipment comes from the template itself.

TEXTS = {
    "motion": {
        "zh": ("研究小车在恒力作用下做匀变速直线运动时位移随时间变化的规律。",
               ["把运动传感器固定在长木板一端，正对小车，距离不小于0.15m。",
                "用细绳跨过滑轮连接小车和钩码，先用手按住小车。",
                "点击“开始”后放开小车，小车到达木板另一端前点击“停止”。",
                "在图线上选取一段，用二次函数拟合，求出加速度。"],
               "位移-时间图线是一条抛物线，斜率越来越大；拟合式 s = at²/2 + v₀t + s₀ 中二次项系数的两倍就是加速度。"),
        "en": ("Find how the position of a cart pulled by a constant force changes with time.",
               ["Fix the motion sensor at one end of the track facing the cart, at least 0.15 m away.",
                "Tie the cart to the weights with a string over the pulley; hold the cart.",
                "Click Start, release the cart, and click Stop before it reaches the end.",
                "Select a part of the curve and fit a quadratic to find the acceleration."],
               "The position-time curve is a parabola that gets steeper; twice the quadratic coefficient of s = at²/2 + v₀t + s₀ is the acceleration."),
    },
    "action_reaction": {
        "zh": ("比较两个物体之间的作用力与反作用力的大小、方向和变化。",
               ["两个力传感器分别接到通道1和通道2，采集前分别调零。",
                "把两个传感器的挂钩互相钩住。",
                "点击“开始”，两手分别拉两个传感器，时松时紧，持续几秒。",
                "点击“停止”，比较两条力-时间曲线。"],
               "两条曲线在每一时刻大小相等、符号相反，同时出现、同时消失。"),
        "en": ("Compare the sizes, directions and timing of an action force and its reaction.",
               ["Connect the two force sensors to channels 1 and 2 and zero both before recording.",
                "Hook the two sensors to each other.",
                "Click Start and pull the sensors apart with both hands, harder and softer, for a few seconds.",
                "Click Stop and compare the two force-time curves."],
               "At every instant the two curves are equal in size and opposite in sign; they rise and fall together."),
    },
    "emf": {
        "zh": ("用伏安法测干电池的电动势和内阻。",
               ["按电路图连接：电压传感器并联在电池两端，电流传感器串联在电路中。",
                "滑动变阻器调到阻值最大，闭合开关，点击“开始”。",
                "缓慢减小变阻器的阻值，使电流在0.1A到0.5A之间变化，然后点击“停止”并断开开关。",
                "在U-I图线上做直线拟合。"],
               "U-I图线是一条向下倾斜的直线：纵轴截距是电动势E，斜率的绝对值是内阻r。"),
        "en": ("Measure the EMF and the internal resistance of a dry cell.",
               ["Wire the circuit: the voltage sensor across the cell, the current sensor in series.",
                "Set the rheostat to its largest resistance, close the switch and click Start.",
                "Slowly lower the resistance so the current goes from 0.1 A to 0.5 A, then click Stop and open the switch.",
                "Fit a straight line to the U-I graph."],
               "The U-I graph is a falling straight line: its intercept on the U axis is the EMF E, the size of its slope the internal resistance r."),
    },
    "capacitor": {
        "zh": ("观察电容器充电和放电时电压和电流随时间的变化。",
               ["按电路图连接电容器、电阻、电源和单刀双掷开关，电压传感器并联在电容器两端。",
                "点击“开始”，把开关拨到电源一侧给电容器充电。",
                "电压稳定后把开关拨到另一侧放电，曲线平稳后点击“停止”。",
                "对放电段做指数拟合，求出时间常数RC。"],
               "充电时电压按指数规律上升、电流逐渐减小；放电时电压和电流都按指数规律减小到零，电流方向与充电时相反。"),
        "en": ("Watch the voltage and current of a capacitor while it charges and discharges.",
               ["Wire the capacitor, resistor, supply and two-way switch; the voltage sensor across the capacitor.",
                "Click Start and turn the switch to the supply to charge the capacitor.",
                "When the voltage is steady, turn the switch to discharge; click Stop when the curves level off.",
                "Fit an exponential to the discharge to find the time constant RC."],
               "While charging the voltage rises exponentially and the current falls; while discharging both fall to zero, the current in the other direction."),
    },
    "photogate_speed": {
        "zh": ("用光电门测量滑块通过时的挡光时间，计算瞬时速度。",
               ["把光电门固定在气垫导轨上，接到通道1，打开气源并把导轨调水平。",
                "点击“开始”，轻推滑块使其通过光电门，每挡光一次记录一个时间。",
                "改变推力重复几次，然后点击“停止”。",
                "在表格中用挡光片宽度除以挡光时间，得到每次的速度。"],
               "每个点是一次挡光时间Δt；速度越大Δt越小。v = d/Δt，d为挡光片宽度。"),
        "en": ("Time how long a glider blocks a photogate and work out its speed.",
               ["Fix the photogate on the air track, connect it to channel 1, start the air and level the track.",
                "Click Start and push the glider through the gate; each pass records one time.",
                "Repeat with harder and softer pushes, then click Stop.",
                "In the table divide the flag width by each blocking time to get the speed."],
               "Each point is one blocking time Δt; the faster the glider, the smaller Δt. v = d/Δt, d the flag width."),
    },
    "sound": {
        "zh": ("观察音叉发出的声音的波形，比较不同音调的频率。",
               ["把声音传感器接到通道1，放在离音叉约10cm处。",
                "用橡皮锤敲击音叉，立即点击“开始”，一秒后自动停止。",
                "换另一个音叉重复。",
                "在图线上读出若干个周期的时间，算出频率。"],
               "波形接近正弦曲线；音调越高，相同时间内的波越多，周期越短。"),
        "en": ("Look at the waveform of a tuning fork and compare the frequencies of two pitches.",
               ["Connect the sound sensor to channel 1 and hold it about 10 cm from the fork.",
                "Strike the fork with the hammer and click Start; recording stops after one second.",
                "Repeat with the other fork.",
                "Read the time of several periods from the curve and work out the frequency."],
               "The waveform is close to a sine curve; the higher the pitch, the more waves in the same time and the shorter the period."),
    },
    "double_slit": {
        "zh": ("观察激光通过双缝后的干涉条纹，测量光的波长。",
               ["在光具座上依次放置激光器、双缝和光强分布传感器，套上遮光罩。",
                "打开激光器，调整使光斑落在传感器中央。",
                "在实验窗口输入双缝间距和缝到屏的距离。",
                "观察光强分布，选择条纹，读出条纹宽度和波长。"],
               "光强分布是一组等间距的明暗条纹，中央最亮；条纹宽度Δx = Lλ/d。"),
        "en": ("See the fringes of laser light behind a double slit and measure its wavelength.",
               ["Place the laser, the double slit and the light distribution sensor on the bench; fit the hood.",
                "Switch the laser on and aim the spot at the middle of the sensor.",
                "Enter the slit spacing and the slit-to-screen distance in the experiment window.",
                "Watch the intensity pattern, select fringes and read the fringe width and wavelength."],
               "The pattern is a row of evenly spaced bright and dark fringes, brightest in the middle; the fringe width is Δx = Lλ/d."),
    },
    "radioactivity": {
        "zh": ("用盖革计数器测量放射源的计数率，观察距离和屏蔽的影响。",
               ["先不放放射源，测量一分钟的本底计数。",
                "用镊子把放射源放在计数器前5cm处，点击“重新计数”。",
                "改变距离或在中间加铅板，分别记录一分钟的计数。",
                "实验结束后立即把放射源放回铅盒。"],
               "每秒计数有随机起伏；距离增大或加铅板后计数率明显下降，扣除本底后再比较。"),
        "en": ("Measure the count rate of a source with a Geiger counter and see how distance and shielding change it.",
               ["Without the source, count the background for one minute.",
                "Place the source 5 cm in front of the counter with the tongs and click Count again.",
                "Change the distance or put lead plates between them and count for one minute each.",
                "Put the source back into its lead box as soon as you finish."],
               "The counts per second scatter at random; they drop clearly with distance or lead. Subtract the background before comparing."),
    },
    "titration": {
        "zh": ("用pH传感器测绘强碱滴定强酸的滴定曲线，确定滴定终点。",
               ["用标准缓冲溶液校准pH传感器。",
                "烧杯中加入20.00mL盐酸，放入搅拌子和pH电极，开启搅拌。",
                "点击“开始”，从滴定管匀速滴加氢氧化钠溶液。",
                "pH超过11后点击“停止”，记下消耗的体积。"],
               "开始时pH变化缓慢，接近终点时突然跃升（约pH 4到10），突跃的中点就是滴定终点。"),
        "en": ("Draw the titration curve of a strong acid with a strong base and find the end point.",
               ["Calibrate the pH sensor with the standard buffers.",
                "Put 20.00 mL of HCl in the beaker with the stirrer bar and the electrode; start stirring.",
                "Click Start and let the NaOH run from the burette at a steady rate.",
                "Click Stop when the pH is above 11 and note the volume used."],
               "The pH rises slowly at first, then jumps (about pH 4 to 10) near the end point; the middle of the jump is the end point."),
    },
    "dissolution_heat": {
        "zh": ("比较几种物质溶解时溶液温度的变化，认识溶解的热效应。",
               ["烧杯中加入50mL蒸馏水，放入温度传感器，点击“开始”。",
                "温度稳定约20秒后加入5g氢氧化钠固体并搅拌。",
                "温度不再变化后点击“停止”；换硝酸铵、氯化钠重复。",
                "比较几次实验的温度变化。"],
               "氢氧化钠溶解时温度明显升高，硝酸铵溶解时温度明显降低，氯化钠几乎不变。"),
        "en": ("Compare how the temperature changes as different solids dissolve.",
               ["Put 50 mL of distilled water in the beaker with the temperature sensor and click Start.",
                "After about 20 seconds of steady temperature add 5 g of solid NaOH and stir.",
                "Click Stop when the temperature settles; repeat with NH4NO3 and NaCl.",
                "Compare the temperature changes of the runs."],
               "The temperature rises clearly with NaOH, falls clearly with NH4NO3, and hardly changes with NaCl."),
    },
    "reaction_pressure": {
        "zh": ("通过密闭容器中气体压强的变化研究镁与盐酸反应的速率。",
               ["锥形瓶中加入10mL盐酸，用带导管的橡胶塞连接压强传感器。",
                "点击“开始”，迅速放入镁条并塞紧瓶塞。",
                "反应停止、压强不再变化后点击“停止”。",
                "改变盐酸浓度重复，比较曲线的斜率。"],
               "压强先快速上升后逐渐趋于平稳；曲线的斜率表示反应速率，浓度越大开始时越陡。"),
        "en": ("Follow the rate of the reaction of magnesium with hydrochloric acid by the gas pressure in a closed flask.",
               ["Put 10 mL of HCl in the flask and connect the pressure sensor through the stopper.",
                "Click Start, drop in the magnesium ribbon and close the stopper at once.",
                "Click Stop when the reaction has ended and the pressure is steady.",
                "Repeat with another acid concentration and compare the slopes."],
               "The pressure rises fast at first and then levels off; the slope is the reaction rate, steeper at the start for stronger acid."),
    },
    "conductivity": {
        "zh": ("比较强电解质和弱电解质溶液的导电能力。",
               ["用蒸馏水冲洗电导率电极，放入蒸馏水中，点击“开始”。",
                "依次把电极移入氯化钠溶液和醋酸溶液，每次停留约20秒，之间用蒸馏水冲洗。",
                "点击“停止”。",
                "比较各段的电导率。"],
               "曲线呈台阶状：蒸馏水电导率很小，氯化钠溶液最大，同浓度的醋酸溶液明显较小。"),
        "en": ("Compare how well solutions of strong and weak electrolytes conduct.",
               ["Rinse the electrode, put it in distilled water and click Start.",
                "Move it into the sodium chloride solution and then the acetic acid, about 20 seconds each, rinsing in between.",
                "Click Stop.",
                "Compare the conductivity of each step."],
               "The curve comes in steps: distilled water is very low, sodium chloride highest, and acetic acid of the same concentration much lower."),
    },
    "photosynthesis": {
        "zh": ("测量密闭容器中二氧化碳和氧气浓度的变化，比较光照和黑暗下植物的光合作用与呼吸作用。",
               ["把盆栽植物和两个气体传感器放入透明容器并密封。",
                "打开台灯照射，点击“开始”，记录约五分钟。",
                "关灯并盖上遮光布，继续记录约五分钟后点击“停止”。",
                "比较两段曲线的变化方向和快慢。"],
               "光照时二氧化碳浓度下降、氧气浓度上升；遮光后方向相反，说明只进行呼吸作用。"),
        "en": ("Measure carbon dioxide and oxygen in a closed container to compare a plant's photosynthesis in light and respiration in the dark.",
               ["Put the potted plant and both gas sensors into the clear container and seal it.",
                "Switch the lamp on, click Start and record for about five minutes.",
                "Switch the lamp off, cover the container, record about five more minutes and click Stop.",
                "Compare the direction and speed of change of the two parts."],
               "In light carbon dioxide falls and oxygen rises; in the dark both turn the other way: only respiration goes on."),
    },
    "heart_rate": {
        "zh": ("测量运动前、运动中和运动后的心率，了解运动对心率的影响。",
               ["把心率传感器夹在耳垂上，静坐一分钟后点击“开始”。",
                "记录一分钟静息心率后原地高抬腿运动两分钟。",
                "停止运动后坐下休息，继续记录直到心率恢复，点击“停止”。",
                "读出静息心率、最高心率和恢复所需时间。"],
               "运动开始后心率迅速上升，运动中保持较高水平，停止后逐渐回落到静息水平。"),
        "en": ("Measure the heart rate before, during and after exercise.",
               ["Clip the sensor to the ear lobe, sit still for a minute and click Start.",
                "After one minute of resting rate, run on the spot with high knees for two minutes.",
                "Sit down and rest, keep recording until the rate is back, then click Stop.",
                "Read the resting rate, the highest rate and the time to recover."],
               "The rate rises quickly once exercise starts, stays high during it, and falls back slowly to the resting level afterwards."),
    },
    "lung_capacity": {
        "zh": ("用肺活量传感器测定一次尽力呼气的气量。",
               ["每位同学使用自己的一次性吹嘴，夹上鼻夹。",
                "在实验窗口点击“开始测试”。",
                "尽力深吸气后，对准吹嘴一次尽力呼出全部气体。",
                "读出肺活量，休息后再测两次，取最大值。"],
               "呼气流量先迅速上升到最大值再逐渐下降到零；曲线下的面积就是肺活量。"),
        "en": ("Measure the volume of one full breath out with the spirometer.",
               ["Each student uses a fresh mouthpiece and the nose clip.",
                "Click Start test in the experiment window.",
                "Breathe in as deeply as you can, then blow out all the air in one breath.",
                "Read the lung capacity; rest, measure twice more and keep the largest."],
               "The flow rises fast to its peak and then falls to zero; the area under the curve is the lung capacity."),
    },
}

HEADINGS = {
    "zh": ("实验目的", "实验器材", "实验步骤", "观察图线", "图线示意"),
    "en": ("Aim", "Equipment", "Steps", "What to look for in the chart", "Sketch of the curve"),
}

# ---------------------------------------------------------------- the sketch


def curve_points(key):
    """The curves of a key's sketch: lists of (x, y) in 0..1, with a flag
    for points instead of a line."""
    n = 200
    xs = [i / (n - 1) for i in range(n)]

    def line(f):
        return ([(x, f(x)) for x in xs], False)

    if key == "motion":
        return [line(lambda x: 0.1 + 0.8 * x * x)]
    if key == "action_reaction":
        f = lambda x: 0.35 * max(0.0, math.sin(math.pi * 3 * x)) * (0.6 + 0.4 * math.sin(7 * x))
        return [line(lambda x: 0.5 + f(x)), line(lambda x: 0.5 - f(x))]
    if key == "emf":
        pts = [(0.1 + 0.08 * i, 0.85 - 0.6 * (0.1 + 0.08 * i)) for i in range(11)]
        return [(pts, True), ([(0.0, 0.85), (1.0, 0.25)], False)]
    if key == "capacitor":
        def v(x):
            return 0.85 * (1 - math.exp(-x / 0.08)) if x < 0.5 else 0.85 * math.exp(-(x - 0.5) / 0.08)
        def i(x):
            return 0.5 + 0.4 * math.exp(-x / 0.08) if x < 0.5 else 0.5 - 0.4 * math.exp(-(x - 0.5) / 0.08)
        return [line(v), line(i)]
    if key == "photogate_speed":
        return [([(0.1 + 0.1 * k, 0.8 / (1 + 0.35 * k)) for k in range(9)], True)]
    if key == "sound":
        return [line(lambda x: 0.5 + 0.35 * math.exp(-x) * math.sin(2 * math.pi * 12 * x))]
    if key == "double_slit":
        def s(x):
            u = (x - 0.5) * 14
            env = 1.0 if abs(u) < 1e-9 else (math.sin(u / 3) / (u / 3)) ** 2
            return 0.08 + 0.82 * env * math.cos(u * 1.6) ** 2
        return [line(s)]
    if key == "radioactivity":
        seed = 7
        pts = []
        for k in range(40):
            seed = (seed * 1103515245 + 12345) % (1 << 31)
            base = 0.7 if k < 20 else 0.3
            pts.append((0.025 + k * 0.024, base + ((seed >> 8) % 100 - 50) / 400))
        return [(pts, True)]
    if key == "titration":
        return [line(lambda x: 0.1 + 0.8 / (1 + math.exp(-(x - 0.6) * 40)) + 0.05 * x)]
    if key == "dissolution_heat":
        return [line(lambda x: 0.5 + (0.35 * (1 - math.exp(-(x - 0.15) / 0.06)) * math.exp(-(x - 0.15) / 1.5)
                                       if x > 0.15 else 0.0)),
                line(lambda x: 0.5 - (0.3 * (1 - math.exp(-(x - 0.15) / 0.06)) * math.exp(-(x - 0.15) / 1.5)
                                       if x > 0.15 else 0.0))]
    if key == "reaction_pressure":
        return [line(lambda x: 0.15 + 0.7 * (1 - math.exp(-x / 0.2)))]
    if key == "conductivity":
        return [line(lambda x: 0.08 if x < 0.3 else (0.85 if x < 0.6 else 0.3))]
    if key == "photosynthesis":
        return [line(lambda x: 0.8 - 0.6 * x if x < 0.5 else 0.5 + 0.5 * (x - 0.5)),
                line(lambda x: 0.3 + 0.5 * x if x < 0.5 else 0.55 - 0.3 * (x - 0.5))]
    if key == "heart_rate":
        def hr(x):
            if x < 0.2:
                return 0.3
            if x < 0.6:
                return 0.3 + 0.5 * (1 - math.exp(-(x - 0.2) / 0.05))
            return 0.3 + 0.5 * (1 - math.exp(-0.4 / 0.05)) * math.exp(-(x - 0.6) / 0.12)
        return [line(hr)]
    if key == "lung_capacity":
        return [line(lambda x: 0.05 + (0.85 * (x - 0.1) / 0.08 * math.exp(1 - (x - 0.1) / 0.08)
                                      if x > 0.1 else 0.0))]
    raise KeyError(key)


COLOURS = [(200, 0, 0), (0, 90, 200), (0, 140, 60)]


def sketch_png(key, width=480, height=240):
    """The sketch as PNG bytes: axes, a light grid and the curves."""
    px = bytearray([255] * (width * height * 3))

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            o = (y * width + x) * 3
            px[o:o + 3] = bytes(c)

    def dot(x, y, c, r):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r:
                    put(x + dx, y + dy, c)

    def seg(x0, y0, x1, y1, c, r=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            dot(round(x0 + (x1 - x0) * k / steps), round(y0 + (y1 - y0) * k / steps), c, r)

    left, right, top, bottom = 40, width - 16, 14, height - 30
    for k in range(1, 5):
        gx = left + (right - left) * k // 5
        gy = bottom - (bottom - top) * k // 5
        seg(gx, top, gx, bottom, (225, 225, 225), 0)
        seg(left, gy, right, gy, (225, 225, 225), 0)
    seg(left, top - 6, left, bottom, (0, 0, 0))
    seg(left, bottom, right + 8, bottom, (0, 0, 0))
    seg(left - 5, top, left, top - 6, (0, 0, 0))
    seg(left + 5, top, left, top - 6, (0, 0, 0))
    seg(right + 2, bottom - 5, right + 8, bottom, (0, 0, 0))
    seg(right + 2, bottom + 5, right + 8, bottom, (0, 0, 0))

    def place(x, y):
        return (round(left + x * (right - left)), round(bottom - y * (bottom - top)))

    for n, (pts, points) in enumerate(curve_points(key)):
        c = COLOURS[n % len(COLOURS)]
        mapped = [place(x, y) for x, y in pts]
        if points:
            for x, y in mapped:
                dot(x, y, c, 3)
        else:
            for (x0, y0), (x1, y1) in zip(mapped, mapped[1:]):
                seg(x0, y0, x1, y1, c)

    raw = b"".join(b"\x00" + bytes(px[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

# ---------------------------------------------------------------- the archive


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def page_html(title, lang, equipment, texts):
    aim, steps, look = texts
    h = HEADINGS[lang]
    items = "".join(f"<li>{escape(s)}</li>\n" for s in steps)
    return f"""<!DOCTYPE html>
<html lang="{'zh-CN' if lang == 'zh' else 'en'}">
<head><meta charset="utf-8"><title>{escape(title)}</title>
<style>
body {{ font-family: sans-serif; font-size: 10pt; margin: 10px; color: #202020; }}
h1 {{ font-size: 14pt; color: #004080; }}
h2 {{ font-size: 11pt; color: #004080; margin-bottom: 4px; }}
img {{ border: 1px solid #c0c0c0; max-width: 100%; }}
</style></head>
<body>
<h1>{escape(title)}</h1>
<h2>{h[0]}</h2>
<p>{escape(aim)}</p>
<h2>{h[1]}</h2>
<p>{escape(equipment)}</p>
<h2>{h[2]}</h2>
<ol>
{items}</ol>
<h2>{h[3]}</h2>
<p>{escape(look)}</p>
<p><img src="cid:sketch@guide" alt="{h[4]}" width="480" height="240"></p>
</body>
</html>
"""


def wrap76(data):
    return "\r\n".join(data[i:i + 76] for i in range(0, len(data), 76))


def archive(html, png):
    boundary = "----=_NextPart_Guide_0001"
    parts = [
        "MIME-Version: 1.0\r\n"
        f'Content-Type: multipart/related; boundary="{boundary}"; type="text/html"\r\n\r\n'
        "This is a multi-part message in MIME format.\r\n\r\n",
        f"--{boundary}\r\n"
        'Content-Type: text/html; charset="utf-8"\r\n'
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Location: file:///guide/index.html\r\n\r\n"
        + wrap76(base64.b64encode(html.encode("utf-8")).decode("ascii")) + "\r\n\r\n",
        f"--{boundary}\r\n"
        "Content-Type: image/png\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-ID: <sketch@guide>\r\n\r\n"
        + wrap76(base64.b64encode(png).decode("ascii")) + "\r\n\r\n",
        f"--{boundary}--\r\n",
    ]
    return "".join(parts).encode("ascii")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    program_dir, listing = argv[1], argv[2]
    seen = set()
    with open(listing, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    failed = False
    for row in rows:
        if len(row) != 4:
            sys.stderr.write(f"make_guides: bad line in {listing}: {row}\n")
            failed = True
            continue
        key, lang, relative, equipment = row
        texts = TEXTS.get(key, {}).get(lang)
        if texts is None:
            sys.stderr.write(f"make_guides: no guide texts for {key} ({lang})\n")
            failed = True
            continue
        seen.add(key)
        title = os.path.basename(relative)
        path = os.path.join(program_dir, relative + ".mht")
        data = archive(page_html(title, lang, equipment, texts), sketch_png(key))
        with open(path + ".part", "wb") as out:
            out.write(data)
        os.replace(path + ".part", path)
    for key in sorted(set(TEXTS) - seen):
        sys.stderr.write(f"make_guides: texts for {key}, but no such template\n")
        failed = True
    print(f"{len(rows)} guides written")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
